#pragma once
// The dialogs the page viewer's editing commands ask, which belong to the compose side of the
// client: the seal chooser, the header/footer and cover template choosers and the page chooser.
// Each part fills in its entry when its dialog exists; a command whose entry is empty stays
// disabled. Every entry runs its dialog modally over owner and returns false when it is cancelled.
#include "Records.h"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

struct PreviewDialogs {
    // One of the seals whose ids are listed (the user's own), its password checked. A date seal
    // composed in the dialog comes with LocalValue 1 and the rendered picture's path in LocalText1.
    std::function<bool(QWidget* owner, const QStringList& sealIds, BadgeList_s& chosen)> chooseSeal;
    // A header/footer template (id, 0 for none) and the pages (numbers from 1) of a file of
    // nPageCount pages it goes on.
    std::function<bool(QWidget* owner, int nPageCount, int& nTemplateID, std::vector<int32_t>& pages)> chooseFooter;
    // A cover template (id, 0 for none).
    std::function<bool(QWidget* owner, int& nTemplateID)> chooseCover;
    // Pages (numbers from 1) out of nPageCount, none chosen at the start.
    std::function<bool(QWidget* owner, int nPageCount, std::vector<int32_t>& pages)> choosePages;
};

PreviewDialogs& GetPreviewDialogs();
