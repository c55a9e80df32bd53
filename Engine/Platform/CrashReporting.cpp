/*
 * Reports fatal crashes in two stages. EnableFatalReporting fixes the report path and program
 * identity in static buffers and installs the handlers; on a fatal signal OnFatalSignal writes raw
 * addresses and the memory map with plain system calls, then lets the signal end the process. A
 * later start finds that report, turns its addresses into file offsets and then into addresses of
 * its own, and appends the symbols. Uncaught exceptions go through OnTerminate instead, which
 * resolves its trace on the spot. The directory must be set before reporting is enabled.
 */
#include "Engine/Platform/CrashReporting.h"

#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>
#include <backward.hpp>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Platform/Files.h"

namespace zuv {
namespace {

// These headings are both written by the handler and matched as whole lines by SymboliseReport, so
// changing one leaves reports from earlier runs unresolved.
constexpr const char* kRawTraceHeading = "Stack trace (raw addresses; symbols follow on a later start):";
constexpr const char* kMapHeading = "Memory map:";
constexpr const char* kEnd = "End of report";
constexpr const char* kSymbolsHeading = "Symbols (resolved on a later start):";

struct CrashState {
    std::filesystem::path dir;
    // Set once the handlers are in place, so that enabling again does not install them twice.
    bool enabled = false;
};

CrashState& State() {
    static CrashState s;
    return s;
}

// Everything the signal handler needs is fixed before any crash: it only opens, writes and
// closes files, so it never waits on a lock the crashing thread may hold (the allocator's,
// stdio's, the loader's).
char g_reportPath[4096] = {};
char g_executable[4096] = {};  // "PATH size N mtime N", to tell the same program later
constexpr int kMaxFrames = 64;
void* g_frames[kMaxFrames];
alignas(16) char g_altStack[64 * 1024];

// A short write continues from where it stopped and an interrupted one is retried; any other
// failure drops the rest of the text.
void WriteText(int fd, const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(fd, text, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}

// Digits are filled in from the end of the buffer backwards, so no reversal is needed: 26 in base
// 16 with minDigits 4 becomes "0x001a". The loop runs at least once, so zero prints as "0". The
// buffer is sized for bases 10 and 16; base 2 could need 64 digits and would overrun it.
void WriteNumber(int fd, std::uintptr_t value, unsigned base, int minDigits = 1) {
    char buf[32];
    char* p = buf + sizeof buf;
    *--p = '\0';
    int digits = 0;
    do {
        *--p = "0123456789abcdef"[value % base];
        value /= base;
        ++digits;
    } while (value != 0 || digits < minDigits);
    if (base == 16) {
        *--p = 'x';
        *--p = '0';
    }
    WriteText(fd, p);
}

// Two digits per byte give a fixed width, 16 digits on a 64-bit machine, and the "0x" prefix is
// what SymboliseReport looks for.
void WriteAddress(int fd, const void* address) {
    WriteNumber(fd, reinterpret_cast<std::uintptr_t>(address), 16, 2 * static_cast<int>(sizeof(void*)));
}

void CopyFileTo(int fd, const char* path) {
    const int in = ::open(path, O_RDONLY | O_CLOEXEC);
    if (in < 0) return;
    // A small stack buffer, since the handler must not allocate and runs on the 64 KiB alternate
    // stack.
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(fd, buf + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) break;
            done += w;
        }
    }
    ::close(in);
}

// The names strsignal gives, from a fixed table (strsignal itself may allocate).
const char* SignalName(int signo) {
    switch (signo) {
        case SIGSEGV:
            return "Segmentation fault";
        case SIGBUS:
            return "Bus error";
        case SIGFPE:
            return "Floating point exception";
        case SIGILL:
            return "Illegal instruction";
        case SIGABRT:
            return "Aborted";
        case SIGQUIT:
            return "Quit";
        case SIGSYS:
            return "Bad system call";
        case SIGTRAP:
            return "Trace/breakpoint trap";
        case SIGXCPU:
            return "CPU time limit exceeded";
        case SIGXFSZ:
            return "File size limit exceeded";
    }
    return "Fatal signal";
}

// Each signal here has a name in SignalName; one added only here would be reported as "Fatal
// signal". SIGINT and SIGTERM are absent, so an ordinary request to stop leaves no report.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGSYS, SIGTRAP, SIGXCPU, SIGXFSZ};

// Reads the program counter saved when the signal arrived, because a trace taken inside the
// handler starts with the handler's own frames. Other processors get null, which prints as zeros.
const void* FaultingInstruction(void* context) {
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return reinterpret_cast<const void*>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return reinterpret_cast<const void*>(uc->uc_mcontext.pc);
#else
    (void)uc;
    return nullptr;
#endif
}

void OnFatalSignal(int signo, siginfo_t* info, void* context) {
    // If the file cannot be opened, the report is skipped but the signal is still raised again
    // below, so the process ends either way.
    const int fd = ::open(g_reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        WriteText(fd, "zuv " ZUV_VERSION " crashed: ");
        WriteText(fd, SignalName(signo));
        WriteText(fd, " (signal ");
        WriteNumber(fd, static_cast<std::uintptr_t>(signo), 10);
        WriteText(fd, ", code ");
        // Going through unsigned keeps a negative code to 32 bits: -6, which Linux gives for a
        // signal sent by raise or abort, prints as 4294967290.
        WriteNumber(fd, static_cast<std::uintptr_t>(static_cast<unsigned>(info ? info->si_code : 0)), 10);
        WriteText(fd, ") at address ");
        WriteAddress(fd, info ? info->si_addr : nullptr);
        WriteText(fd, "\nInstruction: ");
        WriteAddress(fd, FaultingInstruction(context));
        WriteText(fd, "\nProcess: ");
        WriteNumber(fd, static_cast<std::uintptr_t>(::getpid()), 10);
        // SymboliseReport finds this line by its label and compares the rest with the identity of
        // the program then running.
        WriteText(fd, "\nExecutable: ");
        WriteText(fd, g_executable);
        WriteText(fd, "\n");
        WriteText(fd, kRawTraceHeading);
        WriteText(fd, "\n");
        // Loaded and run once at start-up, so that here it neither loads nor allocates.
        const int count = ::backtrace(g_frames, kMaxFrames);
        for (int i = 0; i < count; ++i) {
            WriteText(fd, "#");
            WriteNumber(fd, static_cast<std::uintptr_t>(i), 10);
            WriteText(fd, " ");
            WriteAddress(fd, g_frames[i]);
            WriteText(fd, "\n");
        }
        WriteText(fd, kMapHeading);
        WriteText(fd, "\n");
        // Addresses differ from run to run when modules are loaded at random places; the map is
        // what lets a later process turn them into file offsets.
        CopyFileTo(fd, "/proc/self/maps");
        // Written last, so its absence marks a report that was cut short, which SymboliseReport
        // leaves alone.
        WriteText(fd, kEnd);
        WriteText(fd, "\n");
        ::close(fd);
        WriteText(STDERR_FILENO, "crash report written to ");
        WriteText(STDERR_FILENO, g_reportPath);
        WriteText(STDERR_FILENO, "\n");
    }
    // The handler was reset on entry: the signal now takes its default action.
    ::raise(signo);
    ::_exit(EXIT_FAILURE);
}

// Runs as an ordinary function and not in a signal handler, so it may allocate and resolve symbols
// at once. Its report lacks the raw trace heading, so later starts do not try to symbolise it.
[[noreturn]] void OnTerminate() {
    std::string what = "terminate called without an exception";
    if (std::exception_ptr e = std::current_exception()) {
        try {
            // Rethrowing is the way to get at the exception's type and message from a bare
            // exception_ptr.
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            what = std::string("uncaught exception: ") + x.what();
        } catch (...) {
            what = "uncaught exception of an unknown type";
        }
    }
    const int fd = ::open(g_reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (FILE* f = fd >= 0 ? ::fdopen(fd, "w") : nullptr) {
        std::fprintf(f, "zuv %s crashed (fatal): %s\n", ZUV_VERSION, what.c_str());
        backward::StackTrace st;
        st.load_here(64);
        backward::Printer printer;
        printer.address = true;
        printer.print(st, f);
        std::fclose(f);
    }
    Log::Error("Fatal crash: " + what + "; report written to " + g_reportPath);
    // With the handler still installed, abort would enter OnFatalSignal, which opens the same path
    // with O_TRUNC and would wipe the report just written.
    std::signal(SIGABRT, SIG_DFL);  // one report per crash
    std::abort();
}

// Gives a string such as "/opt/zuv size 900 mtime 50", so a rebuilt or replaced program no longer
// compares equal. When the file cannot be examined only the path is returned, and without a path
// "unknown".
std::string ExecutableIdentity() {
    char path[4096];
    // readlink adds no terminator, so one byte is kept free for it.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "unknown";
    path[n] = '\0';
    struct stat st {};
    if (::stat(path, &st) != 0) return path;
    return std::string(path) + " size " + std::to_string(st.st_size) + " mtime " + std::to_string(st.st_mtime);
}

// One line of a saved memory map: where a file was mapped and from which offset.
struct Mapping {
    // The range is half open: `end` is the first address past the mapping.
    std::uintptr_t start = 0, end = 0, offset = 0;
    std::string path;
};

// Carries the request into the dl_iterate_phdr callback and the answer back out; `address` stays 0
// when no loaded module covers the offset.
struct ModuleSearch {
    std::string path;
    std::string executable;
    std::uintptr_t fileOffset = 0;
    std::uintptr_t address = 0;
};

// Where a file offset of a module is loaded in this process, through its loadable segments.
int FindInModule(struct dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<ModuleSearch*>(data);
    // The main program is listed with an empty name, so its known path stands in for it.
    const std::string name = info->dlpi_name && info->dlpi_name[0] ? info->dlpi_name : search->executable;
    std::error_code ec;
    // Different spellings of one file, such as a symbolic link, still match through equivalent; a
    // path that cannot be checked counts as another file. Returning 0 moves on to the next module.
    if (name != search->path && !std::filesystem::equivalent(name, search->path, ec)) return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& ph = info->dlpi_phdr[i];
        // p_filesz and not p_memsz is the limit, because the zero-filled tail of a segment has no
        // bytes in the file.
        if (ph.p_type != PT_LOAD || search->fileOffset < ph.p_offset || search->fileOffset >= ph.p_offset + ph.p_filesz)
            continue;
        // With a load base of 0x7f0000000000, p_vaddr 0x2000 and p_offset 0x1000, file offset
        // 0x1234 becomes 0x7f0000002234.
        search->address = info->dlpi_addr + ph.p_vaddr + (search->fileOffset - ph.p_offset);
        // A nonzero result ends the iteration.
        return 1;
    }
    return 0;
}

// Each saved address goes from the crashed process to a module's file offset, then to where this
// process has that offset loaded, which is what the resolver can look up. `frames`, `located` and
// `addresses` share one index, so every frame adds an entry to both vectors even when nothing was
// found.
std::string SymbolsFor(const std::vector<std::uintptr_t>& frames, const std::vector<Mapping>& maps) {
    const std::string executable = ExecutableIdentity();
    const std::string executablePath = executable.substr(0, executable.find(" size "));
    std::vector<std::pair<std::string, std::uintptr_t>> located;  // module, file offset
    std::vector<void*> addresses;
    for (size_t i = 0; i < frames.size(); ++i) {
        // A return address points past its call; step back into the call itself.
        const std::uintptr_t pc = i == 0 ? frames[i] : frames[i] - 1;
        std::pair<std::string, std::uintptr_t> where{"", 0};
        // For example, frame 0x5001235 gives pc 0x5001234; in a mapping from 0x5001000 with offset
        // 0x1000 that is file offset 0x1234. Requiring a leading "/" leaves out anonymous memory
        // and entries such as [stack].
        for (const Mapping& m : maps)
            if (pc >= m.start && pc < m.end && !m.path.empty() && m.path[0] == '/')
                where = {m.path, pc - m.start + m.offset};
        ModuleSearch search{where.first, executablePath, where.second, 0};
        if (!where.first.empty()) ::dl_iterate_phdr(&FindInModule, &search);
        located.push_back(where);
        addresses.push_back(reinterpret_cast<void*>(search.address));
    }
    backward::TraceResolver resolver;
    resolver.load_addresses(addresses.data(), static_cast<int>(addresses.size()));
    std::ostringstream out;
    for (size_t i = 0; i < frames.size(); ++i) {
        // Prints the address as recorded, not the stepped-back one, so the line can be matched
        // with the raw trace above it.
        out << "#" << i << " 0x" << std::hex << frames[i] << std::dec << " ";
        backward::ResolvedTrace t;
        if (addresses[i]) t = resolver.resolve(backward::ResolvedTrace(backward::Trace(addresses[i], i)));
        const std::string& function = !t.source.function.empty() ? t.source.function : t.object_function;
        out << (function.empty() ? "??" : function);
        if (!t.source.filename.empty()) out << " at " << t.source.filename << ":" << t.source.line;
        if (!located[i].first.empty())
            out << " (" << located[i].first << " +0x" << std::hex << located[i].second << std::dec << ")";
        out << "\n";
    }
    return out.str();
}

// Adds the symbols to a report its signal handler left with raw addresses only.
bool SymboliseReport(const std::filesystem::path& file) {
    std::string error;
    const std::optional<std::string> text = files::ReadWhole(file, error);
    // Three kinds of report are passed over: those without a raw trace, those already given
    // symbols and those that were cut short.
    if (!text || text->find(kRawTraceHeading) == std::string::npos ||
        text->find(kSymbolsHeading) != std::string::npos || text->find(kEnd) == std::string::npos)
        return false;
    std::istringstream in(*text);
    std::string line, recordedExecutable;
    std::vector<std::uintptr_t> frames;
    std::vector<Mapping> maps;
    // The headings switch the part being read, so a line is parsed as a frame or a mapping only
    // under its own heading.
    enum { Header, Frames, Maps } part = Header;
    while (std::getline(in, line)) {
        // 12 is the length of the "Executable: " label.
        if (line.rfind("Executable: ", 0) == 0) recordedExecutable = line.substr(12);
        if (line == kRawTraceHeading) {
            part = Frames;
        } else if (line == kMapHeading) {
            part = Maps;
        } else if (line == kEnd) {
            break;
        } else if (part == Frames && line.size() > 1 && line[0] == '#') {
            const size_t at = line.find(" 0x");
            // Adding 3 skips the space and "0x", leaving the bare hex digits.
            if (at != std::string::npos) frames.push_back(std::strtoull(line.c_str() + at + 3, nullptr, 16));
        } else if (part == Maps) {
            Mapping m;
            char perms[8] = {}, dev[16] = {};
            unsigned long start = 0, end = 0, offset = 0, inode = 0;
            int consumed = 0;
            // The count covers the six fields before the path; %n is not counted but records where
            // the path begins. In "400000-401000 r-xp 2000 08:01 77 /opt/zuv" that is the "/".
            // Cutting the rest of the line there keeps paths that contain spaces whole, and a
            // mapping without a path keeps an empty one.
            if (std::sscanf(line.c_str(), "%lx-%lx %7s %lx %15s %lu %n", &start, &end, perms, &offset, dev, &inode,
                            &consumed) < 6)
                continue;
            m.start = start;
            m.end = end;
            m.offset = offset;
            if (consumed > 0 && static_cast<size_t>(consumed) < line.size())
                m.path = line.substr(static_cast<size_t>(consumed));
            maps.push_back(std::move(m));
        }
    }
    std::string appended = std::string(kSymbolsHeading) + "\n";
    // In a different build the same offsets could fall in other functions, so no names are given.
    // The heading is appended all the same, which stops later starts from trying this report
    // again.
    if (recordedExecutable != ExecutableIdentity())
        appended += "not resolved: the program has changed since the crash\n";
    else
        appended += SymbolsFor(frames, maps);
    // Both branches end in a newline, and so does the heading alone when there are no frames, so
    // there is always one to remove.
    appended.pop_back();
    return files::AppendLine(file, appended).empty();
}

}  // namespace

const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    }
    return "UnavailableOther";
}

// Takes effect for new reports only at the next EnableFatalReporting, which copies the path into
// the handler's buffer.
void CrashReporting::SetDirectory(const std::filesystem::path& crashesDir) { State().dir = crashesDir; }

std::filesystem::path CrashReporting::directory() { return State().dir; }

// Creates the directory if needed. A directory that is unset, or that could not be made and does
// not exist, is missing; one that exists but cannot be made private or written to is a permission
// problem.
DependencyStatus CrashReporting::CheckAndFixDependencies() {
    const std::filesystem::path& dir = State().dir;
    if (dir.empty()) return DependencyStatus::UnavailableMissing;
    if (!files::MakePrivateDirectory(dir).empty()) {
        std::error_code ec;
        return std::filesystem::exists(dir, ec) ? DependencyStatus::UnavailablePermission
                                                : DependencyStatus::UnavailableMissing;
    }
    // Creating a file in a directory needs both write and search permission.
    if (::access(dir.c_str(), W_OK | X_OK) != 0) return DependencyStatus::UnavailablePermission;
    return DependencyStatus::Available;
}

// May be called again: the report path, the program identity and the scan of old reports are
// renewed, while the handlers stay as first installed. Returns false, leaving the buffers
// untouched, when the directory is unusable or a string does not fit.
bool CrashReporting::EnableFatalReporting() {
    CrashState& s = State();
    if (CheckAndFixDependencies() != DependencyStatus::Available) return false;
    const std::string path = (s.dir / ("crash-" + std::to_string(std::time(nullptr)) + "-" +
                                       std::to_string(::getpid()) + ".txt"))
                                 .string();
    const std::string executable = ExecutableIdentity();
    // Using >= leaves room for the terminator: 4095 characters fit, 4096 do not.
    if (path.size() >= sizeof g_reportPath || executable.size() >= sizeof g_executable) return false;
    std::memcpy(g_reportPath, path.c_str(), path.size() + 1);
    std::memcpy(g_executable, executable.c_str(), executable.size() + 1);
    if (!s.enabled) {
        // The first call loads the unwinder; the handler's calls then only walk the stack.
        ::backtrace(g_frames, kMaxFrames);
        // Its own stack, so that a stack overflow can still be reported.
        stack_t stack{};
        stack.ss_sp = g_altStack;
        stack.ss_size = sizeof g_altStack;
        ::sigaltstack(&stack, nullptr);
        for (int signo : kFatalSignals) {
            struct sigaction action {};
            // SA_RESETHAND restores the default action on entry, so a second fault of the same
            // kind inside the handler ends the process instead of looping.
            action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER | SA_RESETHAND;
            // Other signals that can be blocked wait while the report is written. The signal
            // itself stays deliverable, so the raise at the end of the handler acts at once.
            sigfillset(&action.sa_mask);
            sigdelset(&action.sa_mask, signo);
            action.sa_sigaction = &OnFatalSignal;
            ::sigaction(signo, &action, nullptr);
        }
        std::set_terminate(&OnTerminate);
        s.enabled = true;
    }
    // Comes after g_reportPath is filled in, because the scan uses it to skip this run's own
    // report.
    SymbolisePendingReports();
    return true;
}

bool CrashReporting::fatalReportingEnabled() { return State().enabled; }

// Returns how many reports gained a symbols section, counting those marked as not resolved. A
// directory that cannot be opened yields no entries, hence 0.
int CrashReporting::SymbolisePendingReports() {
    const std::filesystem::path& dir = State().dir;
    int done = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("crash-", 0) != 0 || !name.ends_with(".txt") || entry.path() == g_reportPath) continue;
        if (SymboliseReport(entry.path())) {
            ++done;
            Log::Info("[Crash] Added symbols to the report " + name);
        }
    }
    return done;
}

}  // namespace zuv
