#pragma once
// The text form of a string table: one "id<TAB>text" per line, UTF-8; blank lines and lines
// starting with '#' are skipped; the text may hold the escapes \n, \t, \r and \\.
#include <map>
#include <string>

// Parses a whole table; on the first fault returns false with "line N: what" in error.
// Duplicate ids are a fault, so that a row added twice by two people is noticed.
bool parseStringTable(const std::string& content, std::map<unsigned int, std::string>& out, std::string& error);
