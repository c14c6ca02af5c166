#pragma once
// The files the demo fax server hands out, made with the test fixtures' TIFF writer: received and
// ordered faxes, the cover page and the header-footer template (bilevel TIFF pages).
#include "TestFaxServer.h"

#include <QString>

namespace DemoDocuments {

using Bytes = TestFaxServer::Bytes;

// A fax of pages with drawn "text", told apart by the seed; empty when it cannot be written.
Bytes Fax(int pages, int seed);
// One page with a title, a line under it and the lines of the given text.
Bytes TextPage(const QString& title, const QString& lines);
// A page-sized template: a header strip with the text at the top, a footer line at the bottom.
Bytes HeaderFooter(const QString& header, const QString& footer);
// The number of pages of a TIFF file's bytes; 0 when they are no TIFF.
int PageCount(const Bytes& tiff);

} // namespace DemoDocuments
