#pragma once
// The main window's folder commands over its folder tree: new, delete and rename a folder, and
// move or copy every fax of the selected folder to a folder the user picks. The enabling rules are
// plain functions of the selected folder, so a table test can check them without a window.
class CFaxTree;
class QWidget;

class CFolderCommands {
public:
    // Delete (32839) and rename (32878): a folder is selected, and it is one of the user's own
    // (not the root, which carries 0, nor a system folder 1 to 23).
    static bool CanEditFolder(bool selected, int folderId);
    // Move (32799) and copy (32798) the faxes of a folder: the selected folder is not in the fax
    // hall, outbox or approval-flow branch; also enabled with nothing selected (the command then
    // says so).
    static bool CanMoveFolderFaxes(bool selected, int topFolderId);

    // Each works on the tree's selected item and owns its dialogs and messages by owner.
    static void NewFolder(CFaxTree* tree, QWidget* owner);
    static void DeleteFolder(CFaxTree* tree, QWidget* owner);
    static void RenameFolder(CFaxTree* tree, QWidget* owner);
    static void MoveFolderFaxes(CFaxTree* tree, QWidget* owner);
    static void CopyFolderFaxes(CFaxTree* tree, QWidget* owner);
};
