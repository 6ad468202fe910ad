#!/usr/bin/env python3
"""Reads series saved by the program through a real WAP gateway, as a phone does.

The series of series.json are typed into the program's window and saved
(SeriesWriter). The pages are served over HTTP on loopback with the media type
text/vnd.wap.wml; charset=utf-8; Kannel's bearerbox and wapbox stand between
them and Kannel's test phone, fakewap, which fetches every page over WSP.
Each reply must be a deck the gateway compiled (WBXML: a deck that fails to
compile comes back with its source), which decodes (wbxml2xml) to the cards,
titles and texts that were typed. Then every link is walked forward and back
from page 0 to the last page, each target resolved as a phone resolves it and
fetched through the gateway again.

Everything runs in a private network namespace (unshare -n), so that the
gateway's ports meet nothing else on the machine, a Kannel service included;
that needs root, and without it the test is skipped (exit status 77). Every wait
is bounded and every server is stopped by its process id.

Usage: wap_gateway_test.py SERIES_WRITER SERIES_JSON
"""

import fcntl
import functools
import http.server
import json
import os
import re
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import xml.etree.ElementTree as ElementTree

SKIP = 77
BEARERBOX = "/usr/sbin/bearerbox"
WAPBOX = "/usr/sbin/wapbox"
FAKEWAP = "/usr/lib/kannel/test/fakewap"
WBXML2XML = "/usr/bin/wbxml2xml"
HTTP_PORT = 8080
WSP_PORT = 9201  # connectionless WSP, where fakewap asks
WAPBOX_PORT = 13002
WAIT = 30  # seconds, the longest any one wait may take

# WBXML 1.1 to 1.3, the public identifier of WML 1.1, the charset UTF-8 (106).
WML11_PUBLIC_ID = 0x04
UTF8_MIB = 0x6A

KANNEL_CONF = """\
group = core
admin-port = 13000
admin-password = leafcraft
wapbox-port = {wapbox_port}
wdp-interface-name = "127.0.0.1"
box-allow-ip = 127.0.0.1
log-file = "{folder}/bearerbox.log"
log-level = 0

group = wapbox
bearerbox-host = 127.0.0.1
log-file = "{folder}/wapbox.log"
log-level = 0
syslog-level = none
"""

failures = []


def check(holds, what):
    if not holds:
        failures.append(what)
        print("FAIL: " + what, flush=True)
    return holds


def bring_loopback_up():
    """A new network namespace holds only a loopback device, and it is down."""
    siocgifflags, siocsifflags, iff_up = 0x8913, 0x8914, 0x1
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sock:
        request = struct.pack("16sH", b"lo", 0)
        flags = struct.unpack("16sH", fcntl.ioctl(sock, siocgifflags, request)[:18])[1]
        fcntl.ioctl(sock, siocsifflags, struct.pack("16sH", b"lo", flags | iff_up))


def wait_until(what, ready, process=None):
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        if ready():
            return
        if process is not None and process.poll() is not None:
            raise RuntimeError(f"{what}: the process ended with status {process.returncode}")
        time.sleep(0.1)
    raise RuntimeError(f"{what}: not ready after {WAIT} s")


def tcp_listens(port):
    with socket.socket() as sock:
        sock.settimeout(1)
        return sock.connect_ex(("127.0.0.1", port)) == 0


def tcp_connected(port):
    """Whether a TCP connection to the port is established, from the kernel's table."""
    established = "01"
    with open("/proc/net/tcp") as table:
        return any(fields[1].endswith(f":{port:04X}") and fields[3] == established
                   for fields in (line.split() for line in list(table)[1:]))


def stop(process):
    """Stops a server by its process id: SIGTERM, then SIGKILL after a bounded wait."""
    if process.poll() is not None:
        return
    os.kill(process.pid, signal.SIGTERM)
    try:
        process.wait(timeout=WAIT)
    except subprocess.TimeoutExpired:
        os.kill(process.pid, signal.SIGKILL)
        process.wait(timeout=WAIT)


class DeckHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {".wml": "text/vnd.wap.wml; charset=utf-8"}

    def translate_path(self, path):
        # The request line is read as Latin-1: a path in UTF-8, as the gateway
        # passes a link's characters beyond ASCII, gets its characters back, as
        # a server that takes the path as bytes reads it.
        try:
            path = path.encode("latin-1").decode("utf-8")
        except UnicodeError:
            pass
        return super().translate_path(path)

    def log_message(self, format, *args):
        with open(os.path.join(self.server.log_folder, "http.log"), "a") as log:
            log.write(self.requestline + " -> " + (format % args) + "\n")


def ask(url, folder):
    """Asks the gateway for a URL as a phone does: fakewap's run, and the reply's file."""
    reply = os.path.join(folder, "reply.bin")
    if os.path.exists(reply):
        os.remove(reply)
    run = subprocess.run([FAKEWAP, "-g", "127.0.0.1", "-p", str(WSP_PORT), "-m", "1",
                          "-w", reply, url], stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, timeout=WAIT)
    return run, reply


def fetch(url, folder):
    """Fetches a URL through the gateway as a phone does; the reply's body."""
    run, reply = ask(url, folder)
    if run.returncode != 0 or not os.path.exists(reply):
        check(False, f"fakewap fetched {url}: status {run.returncode}\n" +
              run.stdout.decode(errors="replace")[-2000:])
        return None
    with open(reply, "rb") as body:
        return body.read()


def decode(body, url, folder):
    """The deck of a compiled reply, decoded; None when the reply is no compiled WML."""
    if not check(len(body) > 3 and body[0] in (1, 2, 3) and body[1] == WML11_PUBLIC_ID
                 and body[2] == UTF8_MIB,
                 f"{url} comes back as a deck compiled in UTF-8; it begins {body[:60]!r}"):
        return None
    binary = os.path.join(folder, "reply.wbxml")
    text = os.path.join(folder, "reply.xml")
    with open(binary, "wb") as out:
        out.write(body)
    run = subprocess.run([WBXML2XML, "-m", "0", "-k", "-o", text, binary], stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, timeout=WAIT)
    if not check(run.returncode == 0, f"wbxml2xml decodes {url}: {run.stdout!r}"):
        return None
    with open(text, "rb") as decoded:
        return ElementTree.fromstring(decoded.read())


def shown(text):
    """Text as a phone lays it out: runs of blanks are one blank, none at the ends."""
    return re.sub(r"[ \t\r\n]+", " ", text).strip(" ")


def card_lines(paragraph):
    """The lines of a card's text paragraph: its text, split at each <br/>."""
    lines = [paragraph.text or ""]
    for child in paragraph:
        if child.tag == "br":
            lines.append("")
        else:
            lines[-1] += "".join(child.itertext())
        lines[-1] += child.tail or ""
    # Each line ends with <br/>: what follows the last one is no line.
    if shown(lines[-1]) == "":
        lines.pop()
    return [shown(line) for line in lines]


# What a URI reference may hold as it is: ASCII of RFC 3986, and characters
# beyond ASCII, which phones and the gateway pass on as they are.
URI_REFERENCE = re.compile(r"[A-Za-z0-9\-._~!$&'()*+,;=:@%/?#\u0080-\U0010FFFF]*")


def same_target(got, expected):
    """Whether two URLs name the same file and card, once percent-decoded."""
    return urllib.parse.unquote(got) == urllib.parse.unquote(expected)


def page_url(base, index):
    return f"http://127.0.0.1:{HTTP_PORT}/" + urllib.parse.quote(
        f"{os.path.basename(base)}{index}.wml")


def check_series(series, folder):
    base, count = series["base"], series["cards"]
    pages = series["pages"]
    decks = []
    for index, page in enumerate(pages):
        url = page_url(base, index)
        body = fetch(url, folder)
        deck = decode(body, url, folder) if body is not None else None
        decks.append(deck)
        if deck is None:
            continue
        cards = deck.findall("card")
        if not check(len(cards) == count, f"{url} holds {count} cards, not {len(cards)}"):
            continue
        author = deck.find("head/meta[@name='author']")
        check(author is not None and author.get("content") == series["author"],
              f"{url} names the author {series['author']!r}")
        for number, (card, typed) in enumerate(zip(cards, page + [[]] * count), start=1):
            check(card.get("id") == f"card{number}", f"{url}: card {number} is card{number}")
            check(card.get("title") == series["title"], f"{url}: card {number} has the title")
            paragraphs = card.findall("p")
            if not check(len(paragraphs) == 2, f"{url}: card {number} has its text and links"):
                continue
            expected = [shown(line.get("shown", line["typed"])) for line in typed]
            got = card_lines(paragraphs[0])
            check(got == expected, f"{url}: card {number} shows {expected!r}, not {got!r}")
    return decks


def walk(series, decks, folder):
    """Every link, forward and back, resolved as a phone does and fetched again."""
    base, count = series["base"], series["cards"]
    last = len(decks) - 1
    for index, deck in enumerate(decks):
        if deck is None:
            continue
        url = page_url(base, index)
        for number, card in enumerate(deck.findall("card"), start=1):
            links = card.findall("p")[1].findall(".//a")
            if not check(len(links) == 2, f"{url}: card {number} has two links"):
                continue
            hrefs = [link.get("href") or "" for link in links]
            check(all(URI_REFERENCE.fullmatch(href) for href in hrefs),
                  f"{url}: card {number} links to URI references, not {hrefs!r}")
            back = urllib.parse.urljoin(url, hrefs[0])
            forward = urllib.parse.urljoin(url, hrefs[1])
            if number > 1:
                check(back == f"{url}#card{number - 1}", f"{url}: card {number} leads back")
            elif index == 0:
                target = (f"http://127.0.0.1:{HTTP_PORT}/" +
                          urllib.parse.quote(os.path.basename(base) + ".wml") + f"#card{count}")
                check(same_target(back, target), f"{url}: card 1 leads back to {target}, not {back}")
            else:
                target = f"{page_url(base, index - 1)}#card{count}"
                if check(same_target(back, target),
                         f"{url}: card 1 leads back to {target}, not {back}"):
                    # The phone opens the page before at its last card.
                    body = fetch(back.split("#")[0], folder)
                    before = decode(body, back, folder) if body is not None else None
                    check(before is not None and before.find(f"card[@id='card{count}']")
                          is not None, f"{back} opens at card{count}")
            if number < count:
                check(forward == f"{url}#card{number + 1}", f"{url}: card {number} leads on")
            else:
                target = page_url(base, index + 1)
                if check(same_target(forward, target), f"{url}: the last card leads to {target}, "
                                                       f"not {forward}") and index < last:
                    body = fetch(forward, folder)
                    check(body is not None and decode(body, forward, folder) is not None,
                          f"{forward} opens")


def in_namespace(writer, series_json):
    bring_loopback_up()
    with open(series_json, encoding="utf-8") as data:
        all_series = json.load(data)["series"]
    with tempfile.TemporaryDirectory(prefix="leafcraft-gateway-") as folder:
        site = os.path.join(folder, "site")
        os.mkdir(site)
        environment = dict(os.environ, LEAFCRAFT_SERIES_DIR=site, QT_QPA_PLATFORM="offscreen",
                           QT_QPA_PLATFORMTHEME="")
        written = subprocess.run([writer], env=environment, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, timeout=600)
        if written.returncode != 0 or b"[  SKIPPED ]" in written.stdout:
            print(written.stdout.decode(errors="replace"))
            check(False, "the program saves every series")
            return
        expected_files = sorted(f"{series['base']}{index}.wml" for series in all_series
                                for index in range(len(series["pages"])))
        check(sorted(os.listdir(site)) == expected_files,
              f"the program wrote {expected_files}, not {sorted(os.listdir(site))}")

        server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", HTTP_PORT), functools.partial(DeckHandler, directory=site))
        server.log_folder = folder
        serving = threading.Thread(target=server.serve_forever, daemon=True)
        serving.start()
        conf = os.path.join(folder, "kannel.conf")
        with open(conf, "w") as out:
            out.write(KANNEL_CONF.format(folder=folder, wapbox_port=WAPBOX_PORT))
        servers = []
        try:
            with open(os.path.join(folder, "boxes.out"), "wb") as out:
                bearerbox = subprocess.Popen([BEARERBOX, conf], stdout=out, stderr=out)
                servers.append(bearerbox)
                wait_until("bearerbox", lambda: tcp_listens(WAPBOX_PORT), bearerbox)
                wapbox = subprocess.Popen([WAPBOX, conf], stdout=out, stderr=out)
                servers.append(wapbox)
                # The bearerbox takes the phone's requests; the wapbox answers them
                # once it has connected to the bearerbox.
                wait_until("wapbox", lambda: tcp_connected(WAPBOX_PORT), wapbox)
                # Even then its first answers may not come: ask until one does.
                probe = f"http://127.0.0.1:{HTTP_PORT}/"
                wait_until("the gateway", lambda: ask(probe, folder)[0].returncode == 0, wapbox)
                for series in all_series:
                    print(f"series {series['base']!r}", flush=True)
                    walk(series, check_series(series, folder), folder)
        finally:
            for process in reversed(servers):
                stop(process)
            server.shutdown()
            serving.join(timeout=WAIT)
            server.server_close()
            if failures:
                for log in ("http.log", "bearerbox.log", "wapbox.log"):
                    path = os.path.join(folder, log)
                    if os.path.exists(path):
                        with open(path, errors="replace") as text:
                            print(f"--- the end of {log}:\n" + "".join(list(text)[-30:]))


def main():
    writer, series_json = sys.argv[1:3]
    if os.environ.get("LEAFCRAFT_IN_NAMESPACE") != "1":
        if os.geteuid() != 0:
            print("SKIP: a private network namespace (unshare -n) needs root")
            return SKIP
        environment = dict(os.environ, LEAFCRAFT_IN_NAMESPACE="1")
        return subprocess.run(["unshare", "-n", sys.executable, __file__, writer, series_json],
                              env=environment, timeout=1200).returncode
    try:
        in_namespace(writer, series_json)
    except (RuntimeError, OSError, subprocess.TimeoutExpired) as error:
        check(False, str(error))
    print(f"{len(failures)} failures" if failures else "every page read back through the gateway")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
