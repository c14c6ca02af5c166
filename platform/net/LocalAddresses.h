#pragma once
// The machine's own IPv4 addresses, for the local end of the server connection.
#include <string>
#include <vector>

// Dotted addresses of the interfaces that are up, those other than loopback first (in interface
// order), each one checked to be bindable; empty when none can be bound. The host name is not
// resolved: on many systems it maps to 127.0.1.1, from which no other host can be reached.
std::vector<std::string> GetLocalIPv4Addresses();
