#pragma once
// The backups of an install run. Each run keeps the files it replaces in a
// folder of its own in the data folder, made fresh and empty and named in its
// journal, so that undoing a run restores only what that run moved. The
// folders that earlier runs left (their files were held open when the run
// ended, or the run was cut off after its journal went) are deleted, never
// restored.
#include <cstdint>
#include <string>
#include <vector>

#include "services/shell/handle.h"

namespace installer {

// Makes the run's backup folder (data_folder.h), with a name no folder there has; its name, empty when none could be made.
std::string MakeRunBackupFolder(const std::string& installFolder);

// Deletes every backup folder in the data folder: called when no journal names one.
void RemoveLeftoverBackups(const std::string& installFolder);

// A link where the data folder is, or in it, in full; empty when there is none. A run refuses such a
// folder: removing a link is not safe everywhere (Wine removes what it leads to), following one never is.
std::string LinkInDataFolder(const std::string& installFolder);

// A file the run moved into its backup folder: its backup number, and the file itself while it is
// still open from the move.
struct MadeBackup {
    uint32_t number = 0;
    UniqueFileHandle open;
};

// Deletes a committed run's backups, then its backup folder: an open one through its handle, with no
// second lookup of its path, the others by path, on two threads.
void DeleteBackups(const std::string& backupFolder, std::vector<MadeBackup>& backups);

enum class Contents { Kept, Deleted };
// Removes the folder and every folder below it that is empty, bottom up; with Contents::Deleted, every
// file in them first. A link below it is neither entered nor removed.
void RemoveTree(const std::string& folder, Contents files);

}  // namespace installer
