// IFileOpenDialog, the dialog that Windows itself offers for opening files and choosing
// folders. Which folder it shows first is the system's choice; this program stores nothing.
#include "ui/platform/windows_file_dialogs.h"

#include <QWidget>

#include <windows.h>
// The shell's dialog interfaces need the types that windows.h declares.
#include <shobjidl.h>
#include <wrl/client.h>

#include <string>

namespace quillmere::ui {
namespace {

using Microsoft::WRL::ComPtr;

// Frees a string that the shell allocated with CoTaskMemAlloc.
struct ShellString {
    PWSTR text = nullptr;
    ShellString() = default;
    ShellString(const ShellString&) = delete;
    ShellString& operator=(const ShellString&) = delete;
    ~ShellString() { CoTaskMemFree(text); }
};

// The key under which the system keeps the dialogs' state for this program.
constexpr GUID dialog_state_key = {
    0x5a1c3e27, 0x8f4b, 0x4d2a, {0x9c, 0x61, 0x2e, 0x7b, 0x43, 0xd8, 0x15, 0xa9}};

ComPtr<IFileOpenDialog> make_dialog(const QString& title, FILEOPENDIALOGOPTIONS extra) {
    ComPtr<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&dialog))))
        return nullptr;
    // Nothing goes to the user's recent documents, and what the dialog remembers of itself
    // (its last folder, its size) is kept under this program's own key, which show()
    // clears when the dialog closes.
    FILEOPENDIALOGOPTIONS options = 0;
    if (FAILED(dialog->GetOptions(&options)) ||
        FAILED(dialog->SetOptions(options | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR |
                                  FOS_DONTADDTORECENT | extra)) ||
        FAILED(dialog->SetClientGuid(dialog_state_key)))
        return nullptr;
    dialog->SetTitle(reinterpret_cast<LPCWSTR>(title.utf16()));
    return dialog;
}

// Shows the dialog modally over the parent's window; false when the user cancelled. What
// the dialog stored of itself while it was open is cleared again.
bool show(IFileOpenDialog& dialog, QWidget& parent) {
    const HWND owner = reinterpret_cast<HWND>(parent.window()->winId());
    const bool chosen = SUCCEEDED(dialog.Show(owner));
    dialog.ClearClientData();
    return chosen;
}

QString file_system_path(IShellItem& item) {
    ShellString path;
    if (FAILED(item.GetDisplayName(SIGDN_FILESYSPATH, &path.text)) || path.text == nullptr)
        return {};
    return QString::fromWCharArray(path.text);
}

}  // namespace

QStringList choose_files_in_system_dialog(QWidget& parent, const QString& title,
                                          const QString& filter) {
    ComPtr<IFileOpenDialog> dialog =
        make_dialog(title, FOS_ALLOWMULTISELECT | FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST);
    if (!dialog)
        return {};
    // "PDF files (*.pdf)": the whole text is the type's name, the part in brackets its pattern.
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
    const std::wstring label = filter.toStdWString();
    const std::wstring pattern = open >= 0 && close > open
                                     ? filter.mid(open + 1, close - open - 1).toStdWString()
                                     : std::wstring(L"*.*");
    const COMDLG_FILTERSPEC type{label.c_str(), pattern.c_str()};
    dialog->SetFileTypes(1, &type);
    if (!show(*dialog.Get(), parent))
        return {};
    ComPtr<IShellItemArray> items;
    DWORD count = 0;
    if (FAILED(dialog->GetResults(&items)) || FAILED(items->GetCount(&count)))
        return {};
    QStringList paths;
    for (DWORD i = 0; i < count; ++i) {
        ComPtr<IShellItem> item;
        if (SUCCEEDED(items->GetItemAt(i, &item))) {
            const QString path = file_system_path(*item.Get());
            if (!path.isEmpty())
                paths.append(path);
        }
    }
    return paths;
}

QString choose_directory_in_system_dialog(QWidget& parent, const QString& title) {
    ComPtr<IFileOpenDialog> dialog = make_dialog(title, FOS_PICKFOLDERS | FOS_PATHMUSTEXIST);
    if (!dialog || !show(*dialog.Get(), parent))
        return {};
    ComPtr<IShellItem> item;
    if (FAILED(dialog->GetResult(&item)))
        return {};
    return file_system_path(*item.Get());
}

}  // namespace quillmere::ui
