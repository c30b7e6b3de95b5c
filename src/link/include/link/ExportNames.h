#pragma once

#include <array>
#include <string_view>

// Decorated export names of the maker's Windows library (standard calling convention, byte
// count of the arguments after '@'), for a backend that loads that library by name.
struct ExportName {
  std::string_view operation;
  std::string_view exported;
};

inline constexpr std::array<ExportName, 13> kExportNames{{
    {"findVXIserver", "_findVXIserver@8"},
    {"create_link", "_create_link@20"},
    {"interface_name", "_interface_name@8"},
    {"destroy_link", "_destroy_link@4"},
    {"disconnectEth488", "_disconnectEth488@0"},
    {"device_write", "_device_write@12"},
    {"device_read", "_device_read@20"},
    {"queryBusStatus", "_queryBusStatus@12"},
    {"mac_address", "_mac_address@8"},
    {"flash_file", "_flash_file@8"},
    {"flash_webservice", "_flash_webservice@4"},
    {"commit_config", "_commit_config@0"},
    {"reboot", "_reboot@0"},
}};
