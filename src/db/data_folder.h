// Where talvoren-qrb and talvoren-map find the user's station and data, wherever they are run
// from: the user's folder, the copies shipped with the command, and the newest country file.
// The program itself keeps to its current folder and reads none of this.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "db/cty.h"
#include "db/cty_file.h"

// What the choice depends on, taken from the environment or given by a test.
struct DataPlaces {
    std::string talvoren_home;         // TALVOREN_HOME; empty when not set
    std::string current;               // the current folder
    std::string home;                  // HOME; empty when not set
    std::vector<std::string> shipped;  // folders of the shipped copies, the first counting first
    std::string debian_cty;            // Debian's country file; empty for none
};

// TALVOREN_HOME, the current folder and HOME; and, unless TALVOREN_SHIPPED_DATA is "off",
// the package's share/talvoren beside the command's folder (/usr/bin: /usr/share/talvoren)
// where there is one, else the command's own folder (the distribution folder), and Debian's
// /usr/share/hamradio-files/cty.dat.
DataPlaces data_places_from_environment();

struct DataFiles {
    DataPlaces places;
    // The first of: TALVOREN_HOME; the current folder when it holds HOMEQTH.DAT; ~/TALVOREN
    // when it exists; the current folder.
    std::string folder;
    std::string home_file;                    // HOMEQTH.DAT in folder
    std::vector<std::string> home_tried;      // the folders looked in for HOMEQTH.DAT
    std::string location_file;                // folder's location.dat, else a shipped one;
                                              // empty when there is none
    std::vector<std::string> location_tried;  // the folders looked in for location.dat
};

DataFiles find_data_files(const DataPlaces& places);
// From the environment.
DataFiles find_data_files();

// A damaged copy of cty.dat passed over.
struct CtyCopy {
    std::string path;
    std::optional<int> version;
    CtyError error;
};

struct CountryFile {
    std::optional<CtyTable> table;
    // The user's folder's cty.dat, whatever its date, else the copy used. Empty, with outcome
    // missing, when there is none to use.
    std::string path;
    std::string folder;
    std::optional<int> version;      // of that copy
    CtyRead outcome;                 // of that copy: read, or why it cannot be used
    CtyError error;                  // after damaged
    std::vector<CtyCopy> passed;     // newer copies that could not be used, newest first
    std::vector<std::string> tried;  // where there is none to use: the folders looked in
};

// The user's folder's cty.dat when there is one, as the program uses its own folder's;
// otherwise the newest by version of ~/TALVOREN's, the shipped ones and Debian's (on equal
// dates the first of them, a copy without a version the oldest), passing over a damaged one
// for the next. One that cannot be opened, or a folder by that name, is left out unsaid.
CountryFile load_country_file(const DataFiles& files);

// "cty.dat 2023-05-02 (FOLDER)", "cty.dat without a version (FOLDER)", what is wrong with
// the user's folder's copy, or "no cty.dat (folders tried: A, B)".
std::string country_file_text(const CountryFile& country);

// One line for a copy passed over: "/usr/share/talvoren/cty.dat (2024-01-01) is damaged
// (line 3: ...) and passed over".
std::string passed_copy_text(const CtyCopy& copy);

// "A, B"
std::string folder_list(const std::vector<std::string>& folders);

// A text that begins "no location.dat in this folder" with the folders it was looked for in
// after those words ("no location.dat in this folder (folders tried: A, B); ..."); any other
// text as it is.
std::string with_location_folders(const std::string& text, const DataFiles& files);
