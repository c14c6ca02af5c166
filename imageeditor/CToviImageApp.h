#pragma once
// The editor program: reads its command line, makes the main frame, opens the working file when
// there is one, and at the end removes the deciphered working copy.
#include <QObject>
#include <QStringList>

#include <memory>

class CChildFrame;
class CMainFrame;
class QPrinter;

class CToviImageApp : public QObject {
    Q_OBJECT
public:
    explicit CToviImageApp(const QStringList& arguments);
    ~CToviImageApp() override;
    static CToviImageApp* Instance();

    // False when the program is to end at once (usage shown).
    bool InitInstance();
    void ExitInstance();

    // A document window for the file, or none when it cannot be opened (the reason was shown).
    CChildFrame* OpenDocumentFile(const QString& path);
    CChildFrame* OnFileNew();
    CMainFrame* MainFrame() const { return m_pMainFrame; }
    // The printer every print and preview uses, set up by the print set-up dialog and the print
    // dialog, so a choice made there holds for the next print.
    QPrinter& Printer() const { return *m_pPrinter; }
    void OnFilePrintSetup();

private:
    CChildFrame* AddDocument(class CToviImageDoc* doc);

    QStringList m_arguments;
    std::unique_ptr<QPrinter> m_pPrinter;
    CMainFrame* m_pMainFrame = nullptr;
};
