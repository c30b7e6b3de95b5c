#pragma once

// mkimage info FILE: what an image file holds, in the words "update6210 --check-files" uses:
// its area, revision, date, size and CRC-32, and what is wrong when it is not whole. Returns
// the exit code: 0 a whole image, 1 a missing, unreadable or damaged file, 2 wrong use.
int ShowImageInfo(int argc, char** argv);
