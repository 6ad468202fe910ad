// A drag source for the drop tests on Windows, as Explorer is one: a small window that, pressed
// and dragged with the mouse, drags the one file or folder it is given through OLE (DoDragDrop
// with CF_HDROP), offering to copy, move or link it. It also finds the program's window by its
// title and says where on the screen its working-directory field is. It reports on standard
// output, a line each: "source X Y" (where to press) and "field X Y" once both windows are there,
// "started" when the drag starts, "action ACTION" each time the target's answer changes, and
// "result ACTION" when the drag ends (ACTION is copy, move, link or none); it then runs on until
// it is ended.
// Usage: drag_source_win PATH TITLE
//
// Written against Win32 and OLE directly, since the point is a drag source that is not Qt.

#include <windows.h>

#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The field's middle in the window's client area, in the design units that the window (377
// wide) scales with its font: left of the browse button.
constexpr double kDesignWidth = 377.0;
constexpr double kFieldX = 90.0;
constexpr double kFieldY = 34.0;

const char* EffectName(DWORD effect) {
    if (effect & DROPEFFECT_COPY)
        return "copy";
    if (effect & DROPEFFECT_MOVE)
        return "move";
    if (effect & DROPEFFECT_LINK)
        return "link";
    return "none";
}

void Report(const char* what, const char* detail = nullptr) {
    if (detail != nullptr)
        std::printf("%s %s\n", what, detail);
    else
        std::printf("%s\n", what);
    std::fflush(stdout);
}

FORMATETC HdropFormat() { return {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

// One path as CF_HDROP: a DROPFILES header, then the path in UTF-16 and two terminating zeros.
class PathData : public IDataObject {
public:
    explicit PathData(std::wstring path) : path_(std::move(path)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IDataObject) {
            *object = static_cast<IDataObject*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (QueryGetData(format) != S_OK)
            return DV_E_FORMATETC;
        const SIZE_T bytes = sizeof(DROPFILES) + (path_.size() + 2) * sizeof(wchar_t);
        const HGLOBAL memory = GlobalAlloc(GHND, bytes);
        if (memory == nullptr)
            return E_OUTOFMEMORY;
        auto* files = static_cast<DROPFILES*>(GlobalLock(memory));
        files->pFiles = sizeof(DROPFILES);
        files->fWide = TRUE;
        std::memcpy(reinterpret_cast<char*>(files) + sizeof(DROPFILES), path_.c_str(),
                    path_.size() * sizeof(wchar_t));
        GlobalUnlock(memory);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = memory;
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        if (format->cfFormat != CF_HDROP || !(format->tymed & TYMED_HGLOBAL) ||
            format->dwAspect != DVASPECT_CONTENT)
            return DV_E_FORMATETC;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override {
        if (direction != DATADIR_GET)
            return E_NOTIMPL;
        FORMATETC format = HdropFormat();
        return SHCreateStdEnumFmtEtc(1, &format, formats);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }

private:
    virtual ~PathData() = default;

    std::wstring path_;
    LONG references_ = 1;
};

// Drops when the left button is let go, and reports each change of the target's answer.
class Source : public IDropSource {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IDropSource) {
            *object = static_cast<IDropSource*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keys) override {
        if (escapePressed)
            return DRAGDROP_S_CANCEL;
        return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override {
        if (effect != lastEffect_) {
            lastEffect_ = effect;
            Report("action", EffectName(effect));
        }
        return DRAGDROP_S_USEDEFAULTCURSORS;
    }

private:
    DWORD lastEffect_ = DROPEFFECT_NONE;
};

std::wstring g_path;
POINT g_pressedAt{};
bool g_pressed = false;
bool g_started = false;

void Drag() {
    g_started = true;
    auto* data = new PathData(g_path);
    Source source;
    Report("started");
    DWORD effect = DROPEFFECT_NONE;
    const HRESULT result =
        DoDragDrop(data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &effect);
    data->Release();
    Report("result", result == DRAGDROP_S_DROP ? EffectName(effect) : "none");
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
        g_pressed = true;
        g_pressedAt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        return 0;
    case WM_LBUTTONUP:
        g_pressed = false;
        return 0;
    case WM_MOUSEMOVE:
        if (g_pressed && !g_started && (wParam & MK_LBUTTON)) {
            const int dx = std::abs(static_cast<short>(LOWORD(lParam)) - g_pressedAt.x);
            const int dy = std::abs(static_cast<short>(HIWORD(lParam)) - g_pressedAt.y);
            if (dx >= GetSystemMetrics(SM_CXDRAG) || dy >= GetSystemMetrics(SM_CYDRAG))
                Drag();
        }
        return 0;
    case WM_MOUSEACTIVATE:
        // The keyboard stays with the window the test types into.
        return MA_NOACTIVATE;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The program's window of `title`, once it is shown: looked for again each tenth of a second,
// for up to a minute.
HWND FindShownWindow(const wchar_t* title) {
    for (int attempt = 0; attempt < 600; ++attempt) {
        const HWND window = FindWindowW(nullptr, title);
        if (window != nullptr && IsWindowVisible(window))
            return window;
        Sleep(100);
    }
    return nullptr;
}

} // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count != 3) {
        std::fprintf(stderr, "usage: drag_source_win PATH TITLE\n");
        return 2;
    }
    g_path = arguments[1];
    if (FAILED(OleInitialize(nullptr)))
        return 1;

    const HWND program = FindShownWindow(arguments[2]);
    if (program == nullptr) {
        std::fprintf(stderr, "no window of that title\n");
        return 1;
    }
    RECT client{};
    GetClientRect(program, &client);
    const double scale = (client.right - client.left) / kDesignWidth;
    POINT field{static_cast<LONG>(std::lround(kFieldX * scale)),
                static_cast<LONG>(std::lround(kFieldY * scale))};
    ClientToScreen(program, &field);

    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"DragSource";
    RegisterClassW(&windowClass);
    const HWND window = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOPMOST, L"DragSource",
                                        L"drag source", WS_POPUP | WS_BORDER, 40, 40, 160, 100,
                                        nullptr, nullptr, instance, nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
    RECT placed{};
    GetWindowRect(window, &placed);
    char line[64];
    std::snprintf(line, sizeof line, "%ld %ld", (placed.left + placed.right) / 2,
                  (placed.top + placed.bottom) / 2);
    Report("source", line);
    std::snprintf(line, sizeof line, "%ld %ld", field.x, field.y);
    Report("field", line);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    OleUninitialize();
    return 0;
}
