#pragma once

#include <array>

// Constants of the system that more than one step uses.
inline constexpr char kModelNumber[] = "6210";
inline constexpr char kCarriedRevision[] = "00.07";
inline constexpr char kCarriedFirmwareDate[] = "180831";  // yymmdd
inline constexpr char kFactoryDefaultAddress[] = "192.168.0.254";

// Joins the lines of a multi-line text (Progress Window, Server Response, message boxes).
inline constexpr char kLineBreak[] = "\r\n";

// Length of the MAC address text that the interface library reads and writes
// ("XX-XX-XX-XX-XX-XX"). MAC buffers are sized to it so that no address is ever cut.
inline constexpr int kMacTextLength = 17;
// Length of the blank buffer a reply or a server address is read into.
inline constexpr int kReplyBufferLength = 100;

// The standard web pages of the unit, in the order the reload writes them.
inline constexpr std::array<const char*, 9> kStandardWebPages{
    "404.html",    "501.html", "index.html", "config.html",     "confirm.html",
    "reboot.html", "Rly.html", "500.html",   "Vantrel-Logo.gif"};
