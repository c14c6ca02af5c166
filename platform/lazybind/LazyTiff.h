#pragma once
// Whether libtiff can be had, opened on the first call: a page file is opened only after this said
// yes, so a missing or unreadable libtiff fails the reading (and is reported once, see
// LazyLibrary::SetMissingReport) instead of ending the program with windows open.
// Hidden like the forwarders: each program and Linkwork asks its own copy.
__attribute__((visibility("hidden"))) bool LazyTiffUsable();
