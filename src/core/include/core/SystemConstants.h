#pragma once

// Constants of the system that more than one step uses.
inline constexpr char kModelNumber[] = "6210";
inline constexpr char kCarriedRevision[] = "00.07";
inline constexpr char kCarriedFirmwareDate[] = "180831";  // yymmdd
inline constexpr char kFactoryDefaultAddress[] = "192.168.0.254";

// Length of the MAC address text that the interface library reads and writes
// ("XX-XX-XX-XX-XX-XX"). MAC buffers are sized to it so that no address is ever cut.
inline constexpr int kMacTextLength = 17;
