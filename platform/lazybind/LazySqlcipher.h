#pragma once
// Whether SQLCipher can be had, opened on the first call: a database is opened only after this said
// yes, so a missing or unreadable engine fails the opening (and is reported once, see
// LazyLibrary::SetMissingReport) instead of ending the program.
// Hidden like the forwarders: each program and Linkwork asks its own copy.
__attribute__((visibility("hidden"))) bool LazySqlcipherUsable();
