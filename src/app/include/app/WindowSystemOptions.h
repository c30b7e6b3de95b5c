#pragma once

#include <string>
#include <vector>

// The program's command line without the options that Qt's window system takes for itself
// (-platform, -display, -style, ...: the options QGuiApplication and QApplication document),
// so that the program's own options can be read before the window system starts.
std::vector<std::string> WithoutWindowSystemOptions(const std::vector<std::string>& arguments);
