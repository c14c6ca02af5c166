#pragma once

#include <string>

// The pass phrase of every seal file. It is the same for all users and machines, since a seal
// file written under one value reads back only under it. It is a setting beside the database
// password: [Seal] PassPhrase in the settings file (DaoSettings::SettingsFile), the built-in value
// when that is missing or empty; the environment variable TOVIFAX_SEAL_PASSPHRASE, when set,
// overrides both. The value is never logged or shown.
std::string SealFilePassPhrase();
