// Saving the document: the working copy is copied whole into the target's
// new version (FileReplacement.h), which counts only once it is complete and
// on disk; a document of pieces saves itself (PieceSave.cpp).
#include "HexEditor.h"
#include "HourGlass.h"

#include "Exceptions.h"
#include "FileReplacement.h"
#include "Files.h"

void THexEditor::SaveToFile(const std::string& name, int64_t length)
{
    try {
        THourGlass hourGlass(this);
        if (FPieces) {
            FPieces->SaveAs(name, length);
        } else {
            TFileReplacement file(name, length);
            if (FDocument.WorkHandle() >= 0)
                CopyFileData(FDocument.WorkHandle(), length, file.Handle(), nullptr, file.Overwrites());
            file.Commit();
        }
    } catch (const EInOutError& e) {
        throw Exception("Datei kann nicht gespeichert werden: " + name + " (" + e.Message + ")");
    }
    FDocName = name;
    FHistory.Saved();
    FModified = false;
    if (FPieces) {
        // A file written anew starts the document's history afresh.
        if (!FPieces->CanRedo()) FPieceRedo.clear();
        if (!FPieces->CanUndo()) {
            FPieceUndo.clear();
            // A byte kept past those saved stays what the newest edit appended.
            if (length == Size()) NotePieceDescription();
        }
        FPieceWindow.Drop();
        Invalidate();
    }
    PostStateChanged();
}
