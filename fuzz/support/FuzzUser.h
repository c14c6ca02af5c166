#pragma once
// The logged-on user of the fuzz targets that feed the library's handlers: user 1, "fuzz", with a
// fresh database under the data folder the target has set. Aborts when the database cannot be
// made, since no input could then be judged.
void LogOnFuzzUser();
