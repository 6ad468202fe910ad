#include "support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include <QDir>
#include <QString>

#include <random>
#else
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace leafcraft::test {

namespace fs = std::filesystem;

namespace {

// The tests name files in UTF-8, as the program does, on every platform.
fs::path PathOf(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace

#ifdef _WIN32
TempDir::TempDir() {
    // Qt names the folder in UTF-16, as Windows does.
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = QDir::temp().filePath(
            QStringLiteral("leafcraft-test-%1").arg(static_cast<unsigned>(random())));
        if (QDir().mkdir(candidate)) {
            path_ = QDir::toNativeSeparators(candidate).toStdString();
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary directory");
}
#else
TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "leafcraft-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary directory");
    path_ = pattern;
    ::chmod(path_.c_str(), 0777);
}
#endif

TempDir::~TempDir() {
    std::error_code ignored;
    // Entries may have been made read-only by a test; give them back to the owner first.
    for (auto it = fs::recursive_directory_iterator(PathOf(path_), ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(PathOf(path_), ignored);
}

std::vector<std::string> TempDir::entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(PathOf(path_)))
        names.push_back(Utf8(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(PathOf(path), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(PathOf(path), std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

#ifdef _WIN32
int RunAsUnprivileged(const std::function<int()>& body) { return body(); }
#else
int RunInChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0)
        ::_exit(body());
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        throw std::runtime_error("waitpid failed");
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int RunAsUnprivileged(const std::function<int()>& body) {
    return RunInChild([&] {
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (nobody == nullptr || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
                return 125;
        }
        return body();
    });
}
#endif

} // namespace leafcraft::test
