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
};
