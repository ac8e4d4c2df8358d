// The readers of files from outside take regular files only: a named pipe
// (which would block an open for ever) or a folder is refused before it is
// opened, with the reason the messages give.

#include "core/File.h"
#include "core/FileToolValue.h"
#include "core/IniFile.h"
#include "core/TextFile.h"
#include "core/XmlDocument.h"
#include "platform/HostFile.h"
#include "platform/MappedFileView.h"
#include "platform/UnbufferedFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Brings readers with different interfaces down to one yes or no, so that a single loop can put
// them all through the same paths.
struct Reader {
    const char* name;
    std::function<bool(const std::string&)> reads;  // true when it took the path as a file
};

// Where a reader has no open result to ask for, the answer comes from the content: the INI entries
// look for the section s or its value v, which can be found only if file.xml was really read.
std::vector<Reader> Readers() {
    return {
        {"ReadWholeFile", [](const std::string& p) { std::string b; return qv::platform::ReadWholeFile(p, b); }},
        {"ReadTextFileLimited",
         [](const std::string& p) {
             std::string t;
             const int rc = ReadTextFileLimited(p, t);
             // A refused path must be reported as one that cannot be opened; another failure code
             // would point to a reader that got further than it should.
             EXPECT_TRUE(rc == kTextFileRead || rc == kTextFileCannotOpen) << rc;
             return rc == kTextFileRead;
         }},
        {"CXmlDocument::LoadFile", [](const std::string& p) { CXmlDocument d; return d.LoadFile(p); }},
        {"ini::ReadString", [](const std::string& p) { return qv::ini::ReadString(p, "s", "k", "") == "v"; }},
        {"ini::Snapshot", [](const std::string& p) { return qv::ini::Snapshot(p).HasSection("s"); }},
        {"CDiskFile read", [](const std::string& p) { CDiskFile f; return f.Open(p, CDiskFile::modeRead); }},
        {"UnbufferedFile read",
         [](const std::string& p) {
             qv::platform::UnbufferedFile f;
             return f.Open(p, qv::platform::UnbufferedFile::Mode::SequentialRead);
         }},
        {"CMappedFileView",
         [](const std::string& p) { return CMappedFileView(p).GetStatus() != CMappedFileView::kNotOpened; }},
        {"FileCrc32", [](const std::string& p) { return FileCrc32(p).has_value(); }},
    };
}

} // namespace

// Opening a pipe for reading blocks until a writer appears, so a reader that opens first and
// checks later would hang here.
TEST(OutsideFileReaders, PipesAndFoldersAreRefusedWithoutBlocking) {
    qvtest::TempDir dir;
    qvtest::UnwrittenPipe pipe(dir.hostPath("pipe.xml"));
    ASSERT_EQ(mkdir(dir.hostPath("folder.xml").c_str(), 0755), 0);
    // A document with a trailer, to be an INI file as well.
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("file.xml"), "<a/>\n[s]\nk=v\n"));
    // The target is relative to the link's own folder. It shows that the check looks at what the
    // link leads to, not at the link itself.
    ASSERT_EQ(symlink("pipe.xml", dir.hostPath("link.xml").c_str()), 0);

    for (const Reader& r : Readers()) {
        SCOPED_TRACE(r.name);
        // Shows first that the reader accepts a regular file of this kind; otherwise the refusals
        // below could come from a reader that accepts nothing.
        EXPECT_TRUE(r.reads(dir.winPath("file.xml")));
        for (const char* refused : {"pipe.xml", "link.xml", "folder.xml"})
            EXPECT_FALSE(r.reads(dir.winPath(refused))) << refused;
        // Checked inside the loop so that the trace names the reader that touched the pipe.
        EXPECT_FALSE(pipe.Opened()) << "the pipe was opened";
    }
}

// The reason text and errno are checked for the same path, because they are not one to one: a path
// below a file gives the same text as a missing one but ENOTDIR instead of ENOENT.
TEST(OutsideFileReaders, TheRefusalSaysWhatThePathIs) {
    qvtest::TempDir dir;
    qvtest::UnwrittenPipe pipe(dir.hostPath("pipe"));
    ASSERT_EQ(mkdir(dir.hostPath("folder").c_str(), 0755), 0);
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("file"), "x"));
    const int s = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string socketPath = dir.hostPath("socket");
    // Strictly less, to leave room for the final zero. The copy below does not write one and
    // relies on addr having been zeroed.
    ASSERT_LT(socketPath.size(), sizeof addr.sun_path);
    socketPath.copy(addr.sun_path, socketPath.size());
    // Binding is what creates the socket's entry in the folder; no listen or connect is needed.
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    // Paths that stat cannot follow name their own reason: only a path with
    // nothing there "does not exist" (a caller may create that one).
    ASSERT_EQ(symlink("loop-b", dir.hostPath("loop-a").c_str()), 0);
    ASSERT_EQ(symlink("loop-a", dir.hostPath("loop-b").c_str()), 0);
    ASSERT_EQ(symlink("missing", dir.hostPath("dangling").c_str()), 0);
    // Longer than the 255 bytes that common file systems allow for one name.
    const std::string longName(300, 'n');
    ASSERT_EQ(mkdir(dir.hostPath("closed").c_str(), 0755), 0);
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("closed/file"), "x"));
    // Comes after the file inside was written, since an ordinary user can no longer enter the
    // folder from here on.
    ASSERT_EQ(chmod(dir.hostPath("closed").c_str(), 0), 0);
    // Decides what the last row expects: a permission error for ordinary users, a normal read for
    // root.
    const bool permissionsHold = geteuid() != 0;  // the superuser enters any folder

    struct {
        std::string name;
        const char* reason;
        int error;
    } cases[] = {
        {"file", "", 0},
        {"pipe", "is a named pipe", EINVAL},
        {"folder", "is a folder", EISDIR},
        {"socket", "is a socket", EINVAL},
        {"missing", "does not exist", ENOENT},
        {"missing\\below", "does not exist", ENOENT},
        {"file\\below", "does not exist", ENOTDIR},
        {"loop-a", "is a loop of symbolic links", ELOOP},
        {"dangling", "is a symbolic link to nothing", ENOENT},
        {longName, "has a name too long for this system", ENAMETOOLONG},
        {"closed\\file", permissionsHold ? "lies in a folder that cannot be searched (permission denied)" : "",
         permissionsHold ? EACCES : 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qv::platform::NonRegularFileReason(dir.winPath(c.name)), c.reason);
        // Starts with text so that a successful open is shown to clear the reason, not just to
        // leave it alone.
        std::string reason = "stale";
        errno = 0;
        const int fd = qv::platform::OpenRegularFileForReading(dir.winPath(c.name), &reason);
        EXPECT_EQ(reason, c.reason);
        if (c.error == 0) {
            ASSERT_GE(fd, 0);
            // A descriptor left non-blocking would change how later reads behave for the caller,
            // so the flag must be off on return.
            EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "reads block as usual";
            char ch = 0;
            EXPECT_EQ(read(fd, &ch, 1), 1);
            close(fd);
        } else {
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(errno, c.error);
        }
    }
    close(s);
    // Gives the permissions back so that the folder's content can be reached again and removed.
    chmod(dir.hostPath("closed").c_str(), 0755);
    EXPECT_FALSE(pipe.Opened());
}
