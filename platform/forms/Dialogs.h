// The open and save file dialogs: a title, a filter in the form "Text files (*.txt)|*.txt|
// All files (*.*)|*.*" (pairs of a description and its patterns, patterns separated by ";"),
// an initial folder, a default extension and, for saving, the question before overwriting.
#pragma once

#include <vector>

#include "platform/forms/Controls.h"

enum TOpenOption : unsigned {
    ofOverwritePrompt = 0x0001,
    ofHideReadOnly = 0x0004,
    ofFileMustExist = 0x1000,
    ofEnableSizing = 0x800000,
};
typedef unsigned TOpenOptions;

class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* AOwner);

    const AnsiString& Title() const { return m_sTitle; }
    void SetTitle(const AnsiString& s) { m_sTitle = s; }
    const AnsiString& Filter() const { return m_sFilter; }
    void SetFilter(const AnsiString& s) { m_sFilter = s; }
    // 1-based: the pair of the filter shown first, and after Execute the one last chosen.
    int FilterIndex() const { return m_iFilterIndex; }
    void SetFilterIndex(int i) { m_iFilterIndex = i; }
    // A folder, or a file whose folder opens with the file selected; empty or "." is the
    // current folder. A folder that does not exist opens where the desktop chooses.
    const AnsiString& InitialDir() const { return m_sInitialDir; }
    void SetInitialDir(const AnsiString& s) { m_sInitialDir = s; }
    // Added to a chosen name that has no extension of its own, as ChosenFileName says; "*.txt",
    // ".txt" and "txt" all mean ".txt".
    const AnsiString& DefaultExt() const { return m_sDefaultExt; }
    void SetDefaultExt(const AnsiString& s) { m_sDefaultExt = s; }
    // The chosen file with its full path (in the file system's encoding).
    const AnsiString& FileName() const { return m_sFileName; }
    void SetFileName(const AnsiString& s) { m_sFileName = s; }
    TOpenOptions Options() const { return m_uOptions; }
    void SetOptions(TOpenOptions u) { m_uOptions = u; }

    virtual bool IsSaveDialog() const { return false; }

    // Shows the dialog; false when the user cancelled (FileName keeps its value). In tests the
    // application's file-dialog answerer answers instead.
    bool Execute();

private:
    // The desktop's dialog; false when the user cancelled.
    bool ExecuteOnDesktop(AnsiString& sChosen);

    AnsiString m_sTitle;
    AnsiString m_sFilter;
    int m_iFilterIndex = 1;
    AnsiString m_sInitialDir;
    AnsiString m_sDefaultExt;
    AnsiString m_sFileName;
    TOpenOptions m_uOptions = ofHideReadOnly | ofEnableSizing;
};

class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}
    bool IsSaveDialog() const override { return true; }
};

// The filter as the desktop's dialog lists it: one entry per pair, "description (patterns)";
// the pattern "*.*" (every file) becomes "*". A description that already ends with its
// patterns in brackets keeps them once; a lone description without patterns is dropped.
std::vector<AnsiString> FilterToNameFilters(const AnsiString& sFilter);

// The default extension without "*" and ".": "*.txt" gives "txt".
AnsiString PlainExtension(const AnsiString& sDefaultExt);

// The file a dialog returns for the name the user chose: the default extension is added to a
// name whose last part has no "." when the dialog saves, and when it opens only if nothing of
// that name exists, so that a file named without an extension opens by its name. An existing
// folder stays as it is (the dialog goes into it).
AnsiString ChosenFileName(const AnsiString& sName, const AnsiString& sDefaultExt, bool bSave);
