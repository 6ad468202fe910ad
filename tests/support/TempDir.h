#pragma once

#include <functional>
#include <string>
#include <vector>

namespace leafcraft::test {

// A fresh directory under the system's temporary directory for one test, its
// path in UTF-8 as the program's paths are, removed with everything in it when
// the object goes. It is open to every user, so a child process running as an
// unprivileged user can work in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // The path of `name` inside the directory.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // The names of the entries in the directory, sorted.
    std::vector<std::string> entries() const;

private:
    std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

#ifndef _WIN32
// Runs `body` in a child process and returns its exit status (or 128 + signal).
int RunInChild(const std::function<int()>& body);
#endif

// As RunInChild. When the tests run as root, the child first becomes the unprivileged user
// "nobody", so that file modes apply to it as they do to a user. That user may
// not be able to enter the checkout or the build folder (a clone in a private
// home), so `body` reads nothing from there: read fixtures before the call.
// On Windows, where a read-only file is read-only to every user, `body` runs in
// this process and its result is returned.
int RunAsUnprivileged(const std::function<int()>& body);

} // namespace leafcraft::test
