#pragma once

#include <QString>

#include <functional>
#include <string>

// Shows the operator why a help file did not open, in a message box with OK.
using HelpProblemBox = std::function<void(const QString& text)>;

// Opens a compiled help file: with a CHM viewer found on the PATH, otherwise with the
// application the desktop names for compiled help. A missing file, or one that no viewer could
// open, is reported through `ask` with the file's full path.
void OpenHelpFile(const QString& path, const HelpProblemBox& ask);

// A help file's path as the Presenter carries it: in the file system's encoding, so that it
// names the same file whatever characters it holds. HelpFilePath reads it back.
std::string HelpPathBytes(const QString& path);
QString HelpFilePath(const std::string& bytes);
