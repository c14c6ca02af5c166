#pragma once

#include "CFrameDocument.h"

// The document the cover and footer dialogs give their preview frame: a new one leaves its first
// view without a text.
class CFrameDoc : public CFrameDocument
{
    Q_OBJECT
public:
    bool OnNewDocument() override;
};
