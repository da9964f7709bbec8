// Saving the document: the working copy is copied whole into the target's
// new version (FileReplacement.h), which counts only once it is complete and
// on disk; a document of pieces saves itself (PieceSave.cpp).
#include "HexEditor.h"
#include "HourGlass.h"

#include "Exceptions.h"
#include "FileReplacement.h"
#include "Files.h"

void THexEditor::SaveToFile(const std::string& name)
{
    try {
        THourGlass hourGlass(this);
        if (FPieces) {
            FPieces->SaveAs(name);
        } else {
            TFileReplacement file(name, DataSize());
            if (FDocument.WorkHandle() >= 0)
                CopyFileData(FDocument.WorkHandle(), DataSize(), file.Handle(), nullptr, file.Overwrites());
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
        if (!FPieces->CanUndo()) FPieceUndo.clear();
        if (!FPieces->CanRedo()) FPieceRedo.clear();
        FPieceWindow.Drop();
        Invalidate();
    }
    PostStateChanged();
}
