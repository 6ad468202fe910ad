#include "ui/platform/ShellFolderPicker.h"

#ifdef Q_OS_WIN

#include <QDir>
#include <QWidget>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace leafcraft {

namespace {

// The program's own id with the shell's file dialogs: the state the shell keeps for the dialog
// (its last folder, size and place) is kept under it, and cleared under it.
constexpr GUID kPickerClientId = {
    0x6c3e1f2a, 0x54d1, 0x4a8b, {0x9f, 0x3e, 0x2b, 0x7d, 0x41, 0x0c, 0x8e, 0x95}};

// Releases a COM interface when it goes.
template <class Interface>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() {
        if (pointer_ != nullptr)
            pointer_->Release();
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;

    Interface** put() { return &pointer_; }
    Interface* get() const { return pointer_; }
    Interface* operator->() const { return pointer_; }

private:
    Interface* pointer_ = nullptr;
};

// COM on the calling thread for as long as it lives; Qt's platform has mostly done so already.
class ComApartment {
public:
    ComApartment()
        : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~ComApartment() {
        if (SUCCEEDED(result_))
            CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    HRESULT result_;
};

std::wstring Wide(const QString& text) { return text.toStdWString(); }

void OpenAt(IFileOpenDialog& dialog, const QString& folder) {
    ComPtr<IShellItem> item;
    const std::wstring path = Wide(QDir::toNativeSeparators(folder));
    if (SUCCEEDED(SHCreateItemFromParsingName(path.c_str(), nullptr, IID_IShellItem,
                                              reinterpret_cast<void**>(item.put()))))
        dialog.SetFolder(item.get());
}

std::optional<QString> ChosenFolder(IFileOpenDialog& dialog) {
    ComPtr<IShellItem> item;
    if (FAILED(dialog.GetResult(item.put())))
        return std::nullopt;
    PWSTR path = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)))
        return std::nullopt;
    const QString chosen = QString::fromWCharArray(path);
    CoTaskMemFree(path);
    return chosen;
}

} // namespace

std::optional<QString> PickFolderWithShell(QWidget* owner, const QString& caption,
                                           const QString& startFolder) {
    const ComApartment apartment;
    ComPtr<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IFileOpenDialog, reinterpret_cast<void**>(dialog.put()))))
        return std::nullopt;

    dialog->SetClientGuid(kPickerClientId);
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST |
                       FOS_DONTADDTORECENT);
    const std::wstring title = Wide(caption);
    dialog->SetTitle(title.c_str());
    OpenAt(*dialog.get(), startFolder);

    const HWND ownerWindow =
        owner != nullptr ? reinterpret_cast<HWND>(owner->window()->winId()) : nullptr;
    std::optional<QString> chosen;
    if (SUCCEEDED(dialog->Show(ownerWindow)))
        chosen = ChosenFolder(*dialog.get());
    dialog->ClearClientData();
    return chosen;
}

} // namespace leafcraft

#endif
