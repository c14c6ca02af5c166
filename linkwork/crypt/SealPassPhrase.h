#pragma once

#include <string>

// The pass phrase of every seal file. It is the same for all users and machines, since a seal
// file written under one value reads back only under it; an installation may replace the
// built-in value through the environment variable TOVIFAX_SEAL_PASSPHRASE. The value is never
// logged or shown.
std::string SealFilePassPhrase();
