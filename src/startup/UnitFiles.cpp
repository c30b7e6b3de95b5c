/*
 * Finds and checks the files an update reads, and reports them. ChooseFilesFolder() settles on a
 * folder by the presence of the images alone; CheckUnitFiles() then judges each file in a folder,
 * and ReportUnitFiles() prints that list and sums it up. File system errors are taken as error
 * codes: a path stays as given, or a page counts as not found.
 */
#include "startup/UnitFiles.h"

#include "core/SystemConstants.h"
#include "core/TerminalText.h"
#include "link/ImageFile.h"
#include "update/ImagePreflight.h"

#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// Falls back to the folder as given when the system cannot resolve it. A root such as "/" keeps
// its separator, as it would be no root without it.
std::string Absolute(const std::string& folder) {
  std::error_code error;
  fs::path path = fs::absolute(fs::u8path(folder.empty() ? "." : folder), error);
  if (error) return folder;
  path = path.lexically_normal();
  // "/home/bench/." becomes "/home/bench/": no separator at its end.
  if (!path.has_filename() && path.has_parent_path() && path != path.root_path())
    path = path.parent_path();
  return path.u8string();
}

UnitFile ImageEntry(const ImageCheck& image) {
  UnitFile file;
  file.path = image.facts.path;
  file.found = image.facts.state != ImageFileState::Missing;
  file.usable = image.ready();
  file.details = ImageSummary(image.facts);
  // A missing image gets no reason added, since the report's "missing" already says it. One that
  // is found but not ready reads "summary; reason", or the reason alone when there is no summary.
  if (!image.ready() && file.found)
    file.details += (file.details.empty() ? "" : "; ") + image.reason;
  return file;
}

// Asks for presence, not fitness: a damaged image still counts, so its folder is kept and the
// damage can be reported instead of being passed over for another folder.
bool AllImagesFound(const std::string& folder) {
  for (const ImageCheck& image : CheckFlashImages(folder))
    if (image.facts.state == ImageFileState::Missing) return false;
  return true;
}

}  // namespace

std::vector<UnitFile> CheckUnitFiles(const std::string& folder) {
  const std::string absolute = Absolute(folder);
  std::vector<UnitFile> files;
  for (const ImageCheck& image : CheckFlashImages(absolute)) files.push_back(ImageEntry(image));
  for (const char* page : kStandardWebPages) {
    UnitFile file;
    file.path = (fs::u8path(absolute) / page).u8string();
    std::error_code error;
    file.found = fs::is_regular_file(fs::u8path(file.path), error);
    // A page has no content check: being a regular file is enough.
    file.usable = file.found;
    files.push_back(file);
  }
  return files;
}

FilesFolderChoice ChooseFilesFolder(const std::string& named, const std::string& installedFolder) {
  if (!named.empty() || AllImagesFound(std::string())) return {named, {}};
  // With no complete set in either place the choice stays the working folder, without a note.
  if (installedFolder.empty() || !AllImagesFound(installedFolder)) return {};
  const std::string folder = Absolute(installedFolder);
  return {folder, "The working folder holds no firmware images: the unit files come from " +
                      folder + " (--files names another folder)."};
}

bool ReportUnitFiles(const std::vector<UnitFile>& files, std::FILE* out) {
  bool all = true;
  for (const UnitFile& file : files) {
    // Goes on after an unusable file, so the operator sees the state of all of them at once.
    all = all && file.usable;
    const char* state = !file.found ? "missing" : file.usable ? "found" : "bad";
    std::string line = fs::u8path(file.path).make_preferred().u8string();
    if (!file.details.empty()) line += ": " + file.details;
    // The header's texts are the file's bytes: a control character in them could overwrite
    // the line's state.
    std::fprintf(out, "%-8s%s\n", state, TerminalTextOfUtf8(line).c_str());
  }
  return all;
}
