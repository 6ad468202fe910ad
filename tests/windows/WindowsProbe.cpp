// Reads for the installer test what a shell script cannot, through the system's own calls, and
// prints it in UTF-8, one value a line:
//   windows_probe shortcut LINK   the shortcut's target, its arguments and the folder it starts
//                                 in, with environment variables expanded as the shell does
//   windows_probe style TITLE     the style (GWL_STYLE) of the top-level window of that title,
//                                 in hexadecimal
// and starts a command line exactly as given, as Windows and its package tools start the commands
// of an uninstall entry (a shell would add or take away quotes), waiting for it to end:
//   windows_probe run COMMAND     exits with the command's exit code
// Exits 1 with a message on the error stream when it cannot, 2 on a wrong command line.

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <string>

namespace {

void Print(const std::wstring& line) {
    const std::wstring text = line + L"\n";
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
              &written, nullptr);
}

int Fail(const char* what, long code) {
    std::fprintf(stderr, "windows_probe: %s (0x%08lX)\n", what, static_cast<unsigned long>(code));
    return 1;
}

std::wstring Expanded(const wchar_t* text) {
    const DWORD size = ExpandEnvironmentStringsW(text, nullptr, 0);
    std::wstring expanded(size, L'\0');
    ExpandEnvironmentStringsW(text, expanded.data(), size);
    expanded.resize(size > 0 ? size - 1 : 0);
    return expanded;
}

int PrintShortcut(const wchar_t* link) {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return Fail("COM did not start", 0);
    IShellLinkW* shortcut = nullptr;
    HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IShellLinkW, reinterpret_cast<void**>(&shortcut));
    if (FAILED(result))
        return Fail("no shell link object", result);
    IPersistFile* file = nullptr;
    result = shortcut->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (SUCCEEDED(result))
        result = file->Load(link, STGM_READ);
    if (FAILED(result))
        return Fail("the shortcut could not be read", result);

    wchar_t target[MAX_PATH] = {};
    wchar_t arguments[INFOTIPSIZE] = {};
    wchar_t startIn[MAX_PATH] = {};
    // The raw path: what the link holds, expanded below as for the folder.
    result = shortcut->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH);
    if (SUCCEEDED(result))
        result = shortcut->GetArguments(arguments, INFOTIPSIZE);
    if (SUCCEEDED(result))
        result = shortcut->GetWorkingDirectory(startIn, MAX_PATH);
    if (FAILED(result))
        return Fail("the shortcut's fields could not be read", result);
    Print(Expanded(target));
    Print(Expanded(arguments));
    Print(Expanded(startIn));
    file->Release();
    shortcut->Release();
    CoUninitialize();
    return 0;
}

int PrintStyle(const wchar_t* title) {
    const HWND window = FindWindowW(nullptr, title);
    if (window == nullptr)
        return Fail("no window of that title", static_cast<long>(GetLastError()));
    wchar_t hex[16];
    std::swprintf(hex, 16, L"0x%08lX",
                  static_cast<unsigned long>(GetWindowLongPtrW(window, GWL_STYLE)));
    Print(hex);
    return 0;
}

int Run(const wchar_t* commandLine) {
    std::wstring line = commandLine;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return Fail("the command did not start", static_cast<long>(GetLastError()));
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

} // namespace

int main() {
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (args == nullptr || count != 3) {
        std::fprintf(stderr, "usage: windows_probe shortcut LINK | style TITLE | run COMMAND\n");
        return 2;
    }
    const std::wstring command = args[1];
    if (command == L"shortcut")
        return PrintShortcut(args[2]);
    if (command == L"style")
        return PrintStyle(args[2]);
    if (command == L"run")
        return Run(args[2]);
    std::fprintf(stderr, "windows_probe: unknown command\n");
    return 2;
}
