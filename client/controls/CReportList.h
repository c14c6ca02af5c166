#pragma once
// What the program's report lists share: rows without a tree, whole-row focus, a clickable header
// and rows reached by index.
#include <QTreeWidget>

class CReportList : public QTreeWidget {
    Q_OBJECT
public:
    explicit CReportList(QWidget* parent = nullptr);

    int GetItemCount() const { return topLevelItemCount(); }
    void SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    // Widens every column but the last to its heading and its cells, so that no text is cut; a
    // column never narrows. The last column fills what is left of the list.
    void FitColumnsToTexts();
};
