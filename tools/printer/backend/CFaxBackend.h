#pragma once
// The CUPS backend of the virtual fax printer. CUPS starts it without arguments to learn what it
// serves (one discovery line on the standard output), and for each job with
//   job-id user title copies options [file]
// (the document on the standard input when no file is given). It turns the job's PDF or
// PostScript into one multi-page fax TIFF (G4, fine or standard lines as the job's Resolution
// option or else the printer's settings say) in the user's printer folder, ImageFilePath/<user>
// (mode 0700), under a time-stamped name; the file appears there whole, renamed into place. The
// client's watch on that folder takes it to a compose window.
//
// Installed with mode 0700, CUPS runs it as root: it then serves only jobs of local users other
// than root, and becomes that user before it reads the document's bytes or runs a converter.
// Started by anyone else it serves that user's own jobs only. Names of files never come from the
// job: the user name only after it proved to be a local account, the title never.
#include <QString>

#include <string>
#include <sys/types.h>
#include <vector>

class CFaxBackend {
public:
    // CUPS's exit codes of backends.
    enum ExitCode {
        BackendOk = 0,
        BackendFailed = 1, // the job failed; the queue's error policy decides what follows
        BackendCancel = 5, // the job is refused: CUPS cancels it
    };

    // The line CUPS's device discovery reads.
    static const char* DiscoveryLine();

    // Runs as the arguments say (argv[0] first); the exit code.
    int Run(const std::vector<std::string>& arguments);

private:
    int PrintJob(const std::vector<std::string>& arguments);
    // The user's printer folder, made (0700, the user's) when missing; empty when it cannot be
    // made or is not the user's own folder.
    static QString UserFolder(const QString& imageFolder, const QString& userName, uid_t uid, gid_t gid);
    // Root becomes the user for good; false when any step fails.
    static bool BecomeUser(const std::string& name, uid_t uid, gid_t gid, const std::string& home);
    // Copies the document into work as "job.pdf" or "job.ps" by its first bytes; empty when it is
    // neither.
    static QString CopyDocument(int fd, const QString& work);
    // Fine (true) or standard lines: the job's Resolution option when it has one, else the setting.
    static bool IsFine(const std::string& options, int settingResolution);
};
