/*
 * Runs the program's work without a window and turns the outcome into an exit status.
 * RunCommandLine answers the maintenance calls, the version, the help and unknown options first,
 * then hands the rest to a TJob. The job reads configuration and filters, resolves and scans the
 * targets, compares with a baseline if asked, builds a tree when a file output needs one, and
 * writes the outputs in a fixed order. The outputs share the session's stores, the tree pointing
 * into them and the parsed filters. Failures before the outputs mostly end the job at once, while
 * a failed output is noted in the status and the next one still runs.
 */
#include "app/command_line_job.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <atomic>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <memory>

#include "app/command_line.h"
#include "app/configuration.h"
#include "app/elevation.h"
#include "app/filter_settings.h"
#include "app/language.h"
#include "app/message_catalogue.h"
#include "app/scan_comparison.h"
#include "app/scan_session.h"
#include "app/ui_module.h"
#include "engine/diagnostic_log.h"
#include "engine/failure_text.h"
#include "engine/file_name_encoding.h"
#include "engine/local_time.h"
#include "engine/mft/mft_dump.h"
#include "engine/mft/volume_source.h"
#include "engine/result_file_format.h"
#include "filter/filter_parse.h"
#include "resultfile/csv_export.h"
#include "resultfile/export_by_name.h"
#include "resultfile/export_file_name.h"
#include "resultfile/file_type_export.h"
#include "resultfile/ncdu_export.h"
#include "shell/desktop_registration.h"
#include "views/extension_summary.h"
#include "views/file_type_view.h"
#include "views/folder_tree.h"

#ifndef PLENOVA_VERSION
// Stands in when the build passes no version, so that --version, the log and the export still have
// a text to write.
#define PLENOVA_VERSION "0"
#endif

namespace plenova {

namespace {

// Global because a signal handler gets no pointer to the job; atomic because the handler may set
// it at any moment while the scan's wait reads it.
std::atomic<bool> gInterrupted{false};

// Sets the flag and nothing more, as little else is allowed inside a signal handler. The
// cancelling itself happens in the progress callback in Run.
void OnInterrupt(int) {
    gInterrupted.store(true);
}

bool SameText(const std::string& a, const char* b) {
    return ::strcasecmp(a.c_str(), b) == 0;
}

// The job's state from parsing to the last output.
class TJob {
  public:
    // The command line is kept by reference and must outlive the job. The streams belong to the
    // caller and are not closed here.
    TJob(const TCommandLine& cl, const TJobStreams& streams)
        : FCl(cl), FOut(streams.out), FErr(streams.err) {}
    ~TJob() {
        FTree.Clear();  // nodes first, then the stores they point into
    }

    int Run();

  private:
    void Error(const std::string& text) { std::fprintf(FErr, "plenova: %s\n", text.c_str()); }
    // Relaunches through pkexec (the process is replaced); returns only when
    // that cannot happen, after saying how to get access to device.
    bool Elevate(const std::string& device);
    int DumpJob();
    void ShowProgress(const TOverallProgress& p, double seconds, bool last);
    void WriteExport();
    void WriteFileTypes();
    void WriteTreemap();
    void PrintSummary();
    int CompareWithBaseline();
    void PrintComparison(const TScanComparison& comparison, const std::string& old);
    // The interface's language for what an export writes (English without a
    // catalogue); looked up only by a job that writes one.
    std::function<QString(const QString&)> Translation() {
        // A flag instead of a test of the pointer, because a null catalogue is a valid result that
        // means English; testing the pointer would repeat the lookup for each output.
        if (!FCatalogueLoaded) {
            FCatalogue = StartCatalogue(FConfig.Ini().ReadString(kMainSection, "Language", ""),
                                        SelfExecutable());
            FCatalogueLoaded = true;
        }
        // The function holds its own share of the catalogue, so it works as long as a caller keeps
        // it. A text without a translation comes back in English.
        return [catalogue = FCatalogue](const QString& english) {
            const std::string* text = catalogue ? catalogue->Find(english.toStdString()) : nullptr;
            return text ? QString::fromStdString(*text) : english;
        };
    }

    std::u16string OutputName(const std::string& option) const {
        // Uses the time taken at the start of Run, not the time of writing, so the export and the
        // file types of one job get the same date and time however long the scan takes.
        return ExpandFileNameTemplate(BytesToUtf16(FCl.Text(option)), FLocalStart);
    }

    // A reference to the caller's object, read again by nearly every step of the job.
    const TCommandLine& FCl;
    std::FILE* FOut;
    std::FILE* FErr;
    TConfiguration FConfig;
    TDateTime FLocalStart = 0;
    TFilterSettings FFilterSettings;
    // The filters parsed once for every output.
    TExportFilters FFilters;
    TScanSession FSession;
    TFolderTree FTree;
    TSizeFormat FFormat;
    // The interface's language, for the texts an export writes (its titles).
    std::shared_ptr<const TMessageCatalogue> FCatalogue;
    bool FCatalogueLoaded = false;
    // --compare: what changed since the baseline, and its size of each record.
    std::optional<TScanComparison> FComparison;
    // Looked up by the address of a record in this scan's stores, so the entries hold only while
    // FSession keeps those records in place.
    TSizesBefore FSizesBefore;
    // Set to failure by steps that let the job go on; steps that end the job return their status
    // directly.
    int FStatus = kExitSuccess;
    // True once a progress line was written, which then has to be erased before other text
    // follows.
    bool FProgressShown = false;
};

int TJob::Run() {
    FConfig = TConfiguration(
        [&] {
            const TConfigLocation location =
                GetConfigFilePath(ProcessConfigInputs(FCl.Text("configfolder")));
            // The search for the configuration file hands back its log lines, and they are written
            // here ahead of the path it settled on.
            for (const std::string& line : location.log)
                WriteLogLine(line);
            WriteLogLine("Config File: " + location.path);
            // A job reads the configuration and never writes to it.
            return TIniFile(location.path);
        }(),
        false);
    // Taken before the scan, because the output names are stamped with the start of the job.
    FLocalStart = LocalNow();
    FFormat.unit = TSizeUnit::Dynamic;
    FFormat.TreeDecimals = FConfig.DecimalPlaces();
    // The C locale keeps the printed sizes in one number format whatever the user's locale is.
    FFormat.locale = QLocale::c();
    FFilterSettings = CommandLineFilters(FCl, true);
    // Has to be set before the two parses below, which both take it as an argument.
    FFilters.fullpath = FFilterSettings.matchPath;
    ParseFilter(FFilterSettings.include, FFilters.include, FFilters.fullpath);
    ParseFilter(FFilterSettings.exclude, FFilters.exclude, FFilters.fullpath);

    if (FCl.Positional().empty()) {
        Error("no target given (see --help)");
        return kExitUsage;
    }
    // A dump replaces the scan: the job ends here, and options such as --export or --summary next
    // to it have no effect.
    if (!FCl.Text("dumpmftfile").empty()) return DumpJob();

    const TResolvedTargets resolved =
        ResolveTargets({FCl.Positional(), FConfig.FullScanNTFSIfPossible(), FCl.Flag("admin")});
    if (!resolved.elevateDevice.empty()) {
        Elevate(resolved.elevateDevice);  // returns only when no relaunch could start
        return kExitFailure;
    }
    // A target that exists but cannot be read is a failure; other targets that cannot be resolved
    // count as a usage error.
    if (!resolved.failed.empty()) {
        Error(resolved.reason);
        return resolved.unreadable ? kExitFailure : kExitUsage;
    }
    const std::vector<TScanTarget>& targets = resolved.targets;

    // True when an output file is asked for. --summary and --compare do not count: they work on
    // the stores' records, so with them alone no tree is built.
    const bool job = !FCl.Text("export").empty() || !FCl.Text("exportfiletypes").empty() ||
                     !FCl.Text("treemapimagefile").empty();
    FSession.SetNameOrder(job);  // totals alone need no tree
    // An interrupt during the scan cancels it; afterwards the handler that
    // was there before (the one that removes an export's temporary file on
    // the way out, or the default) takes interrupts again.
    struct sigaction interrupt {
    }, before{};
    interrupt.sa_handler = OnInterrupt;
    ::sigemptyset(&interrupt.sa_mask);
    ::sigaction(SIGINT, &interrupt, &before);
    FSession.Start(targets,
                   {FFilterSettings.include, FFilterSettings.exclude, FFilterSettings.matchPath,
                    FConfig.FullScanNTFSIfPossible(), FConfig.ShowMaxModifiedDate()});
    const auto started = std::chrono::steady_clock::now();
    // Progress is written only to a terminal, since it redraws one line with control characters
    // that would clutter a redirected stream.
    const bool showProgress = ::isatty(::fileno(FErr));
    TProgressThrottle throttle;
    FSession.Wait([&](const TOverallProgress& p) {
        // Stands before the test for a terminal, so that an interrupt also cancels the scan when
        // the error stream is redirected.
        if (gInterrupted.load()) FSession.Cancel();
        if (!showProgress) return;
        const auto now = std::chrono::steady_clock::now();
        // The throttle decides by percent and time whether this report is drawn, so that frequent
        // callbacks do not flood the terminal.
        if (throttle.ShouldShow(p.percent, now))
            ShowProgress(p, std::chrono::duration<double>(now - started).count(), false);
    });
    ::sigaction(SIGINT, &before, nullptr);
    // Goes back to the start of the line and clears it, so that the messages below do not run into
    // the last progress text.
    if (FProgressShown) std::fprintf(FErr, "\r\033[K");
    WriteLogLine(FSession.StatusText());

    // The failures of all targets are printed before the job ends, so one run names each of them.
    // Skipped rows are reported too, but leave the exit status as it is.
    for (const TScanFailure& failure : FSession.Failures())
        Error(failure.message + " [" + failure.source + "]");
    for (const auto& store : FSession.Stores())
        if (store->FSkippedRows > 0)
            Error(Utf16ToBytes(store->FSource) + ": " + SkippedRowsText(store->FSkippedRows));
    // One failed target is enough to stop here: with two targets of which one cannot be scanned,
    // no output is written for the other.
    if (!FSession.Failures().empty()) return kExitFailure;
    // Unlike a failure, a cancelled scan does not return: the steps below still run, and the exit
    // status tells that the result is not a full one.
    if (FSession.Cancelled()) {
        Error("scan canceled");
        FStatus = kExitFailure;
    }

    // Before the tree is built: the comparison walks the stores' own child
    // lists, which the tree takes over.
    if (!FCl.Text("compare").empty())
        if (const int status = CompareWithBaseline(); status != kExitSuccess) return status;
    if (job) {
        TTreeLoadOptions load;
        load.FileNodeMinGroupSize = FConfig.FileNodeMinGroupSize();
        load.FoldersOnlyFilter = FFilterSettings.FoldersOnly();
        // LoadTree reports trouble as text, and an empty text means success. Without a tree the
        // export and the treemap have nothing to work on, so the job ends.
        if (const std::u16string error = FTree.LoadTree(FSession.Stores(), load); !error.empty()) {
            Error(Utf16ToBytes(error));
            return kExitFailure;
        }
        // Comes after the load and before WriteExport, which is handed the tree in this order.
        SortTreeForExport(FTree, FCl.Integer("sortby"));
    }
    // Each writer catches its own errors and notes them in FStatus, so a full disk at the export
    // does not keep the treemap from being tried.
    if (!FCl.Text("export").empty()) WriteExport();
    if (!FCl.Text("exportfiletypes").empty()) WriteFileTypes();
    if (!FCl.Text("treemapimagefile").empty()) WriteTreemap();
    // With no output file the totals are the result: "plenova /data" prints them, "plenova /data
    // --export=x.csv" does not, and adding --summary gives both.
    if (FCl.Given("summary") || !job) PrintSummary();
    if (FComparison) PrintComparison(*FComparison, FCl.Text("compare"));
    return FStatus;
}

// The baseline scanned as a target of its own (with the same filters), then
// matched with this scan's records.
int TJob::CompareWithBaseline() {
    const std::string old = FCl.Text("compare");
    std::string failure;
    // The baseline's session lives only inside this method; what later steps need from it is kept
    // in FComparison and FSizesBefore.
    const std::unique_ptr<TScanSession> baseline =
        ScanBaseline(old, FFilterSettings, FConfig.ShowMaxModifiedDate(), failure);
    if (!baseline) {
        Error("cannot read the baseline: " + failure);
        return kExitFailure;
    }
    // CompareScans takes one store from each side, so two targets on the command line end here as
    // a usage error.
    if (FSession.Stores().size() != 1 || baseline->Stores().size() != 1) {
        Error("--compare compares one target with one baseline");
        return kExitUsage;
    }
    // The sizes before are collected only for an export, the one output that reads them; otherwise
    // a null pointer is passed and FSizesBefore stays empty.
    FComparison = CompareScans(*FSession.Stores()[0], *baseline->Stores()[0], 10, failure,
                               FCl.Text("export").empty() ? nullptr : &FSizesBefore);
    if (!FComparison) {
        Error("cannot compare with " + old + ": " + failure);
        return kExitFailure;
    }
    return kExitSuccess;
}

void TJob::PrintComparison(const TScanComparison& c, const std::string& old) {
    const bool bytes = SameText(FCl.Text("summary"), "bytes");
    auto change = [&](int64_t value) {
        // The magnitude is computed unsigned because negating the lowest int64_t would overflow.
        // For -5 the cast gives 2^64 - 5, and 0 minus that wraps round to 5.
        const uint64_t size = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
        const char sign = value < 0 ? '-' : '+';
        // The sign is always written, so growth and no change both start with a plus: 0 in bytes
        // prints as "+0", -1536 as "-1536".
        return sign + (bytes ? std::to_string(size) : FormatSize(size, FFormat).toStdString());
    };
    // The lines are tab-separated and start with a fixed word, with the totals first and then the
    // folders in the order the comparison lists them.
    std::fprintf(FOut, "change\t%s\tsince %s\n", change(c.Change()).c_str(), old.c_str());
    std::fprintf(FOut, "new files\t%lld\nremoved files\t%lld\n", static_cast<long long>(c.newFiles),
                 static_cast<long long>(c.removedFiles));
    for (const TFolderChange& folder : c.grown)
        std::fprintf(FOut, "grown\t%s\t%s\n", change(folder.Change()).c_str(),
                     Utf16ToBytes(folder.path).c_str());
    for (const TFolderChange& folder : c.shrunk)
        std::fprintf(FOut, "shrunk\t%s\t%s\n", change(folder.Change()).c_str(),
                     Utf16ToBytes(folder.path).c_str());
}

void TJob::ShowProgress(const TOverallProgress& p, double seconds, bool last) {
    // The carriage return puts each report over the one before it, and the percent has a fixed
    // width so that the text behind it does not jump.
    std::fprintf(FErr, "\rScanning... %3d%%  files %lld  folders %lld  %.1f s%s", p.percent,
                 static_cast<long long>(p.files), static_cast<long long>(p.folders), seconds,
                 last ? "\n" : "");
    // Without a line break a buffered stream could hold the text back, so it is pushed out here.
    std::fflush(FErr);
    FProgressShown = true;
}

bool TJob::Elevate(const std::string& device) {
    // The relaunch adds the runningas marker. A process that carries it and still lacks access
    // gives the message instead of starting pkexec again, which could go on without end.
    if (FCl.Flag("runningas") || !CanRelaunchElevated()) {
        Error(DeviceAccessMessage(device));
        return true;
    }
    // The same arguments as a vector, never through a shell, plus the marker.
    std::vector<std::string> args = ElevatedArguments(SelfExecutable(), FCl.Arguments());
    // By convention the first argument of a started program is its own name, so pkexec goes in
    // front of the command it is to run.
    args.insert(args.begin(), "pkexec");
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not be changed from here on; the
    // insertion above has to come first.
    for (std::string& a : args)
        argv.push_back(a.data());
    // execvp finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    // A successful exec discards whatever still sits in the stdio buffers, so all open output
    // streams are flushed first.
    std::fflush(nullptr);
    ::execvp("pkexec", argv.data());
    // Reached only when execvp failed, since on success this process is already running pkexec.
    // The callers then end with a failure status.
    Error("cannot start pkexec: " + std::string(std::strerror(errno)));
    return true;
}

int TJob::DumpJob() {
    // Only the first target is dumped; further ones are not looked at.
    const std::string source = FCl.GetPositionalArgument(1);
    const auto volume = ResolveVolumeSource(source);
    if (!volume) {
        struct stat info {};
        // A source that exists but cannot be read may be a volume that could not be recognised for
        // lack of access, so a relaunch is tried. Anything else is reported as no NTFS volume, a
        // usage error.
        if (::stat(source.c_str(), &info) == 0 && ::access(source.c_str(), R_OK) != 0) {
            Elevate(source);
            return kExitFailure;
        }
        Error("not an NTFS volume: " + source);
        return kExitUsage;
    }
    // The volume was recognised, but reading its data needs access to the device itself, which may
    // be another path than the source given.
    if (!CanReadVolumeData(volume->device)) {
        Elevate(volume->device);
        return kExitFailure;
    }
    // The dump's file name is expanded from a calendar time in std::tm, so the start is taken
    // again here in that form instead of from FLocalStart.
    const std::time_t now = std::time(nullptr);
    std::tm start{};
    ::localtime_r(&now, &start);
    TDumpRequest request;
    request.source = source;
    request.target = ExpandDumpFileName(FCl.Text("dumpmftfile"), start);
    request.fromCommandLine = true;
    const bool showProgress = ::isatty(::fileno(FErr));
    TDumpProgressThrottle throttle;
    // The callback refers to local variables of this method, so it must not be called after
    // DumpJob returns.
    request.onProgress = [&](int32_t, int32_t percent, int64_t done, int64_t total) {
        if (showProgress && throttle.ShouldShow(percent, std::chrono::steady_clock::now())) {
            std::fprintf(FErr, "\r%s",
                         DumpProgressText(percent, uint64_t(done), uint64_t(total)).c_str());
            FProgressShown = true;
        }
    };
    const TDumpResult result = DumpMFTFile(request);
    if (FProgressShown) std::fprintf(FErr, "\r\033[K");
    if (!result.written) {
        // Shows the first text that is not empty: the error, then the warning, then the plain
        // status, so that a dump that was not written gives the best reason there is.
        Error(!result.error.empty()     ? result.error
              : !result.warning.empty() ? result.warning
                                        : result.status);
        return kExitFailure;
    }
    return kExitSuccess;
}

void TJob::WriteExport() {
    TExportContext context;
    TExportSettings& s = context.settings;
    s.exportfiles = FCl.Flag("exportfiles");
    s.exportfolders = FCl.Flag("exportfolders");
    // Options tested against 0 as numbers treat other text by their fallback, while those read
    // with Flag do not: --exportalldates=yes falls back to 0 and leaves the dates out, but
    // --exportfiles=no keeps the files, because only "0" switches them off.
    s.exportmftrecno = FCl.Integer("exportmftrecno") != 0;
    s.exportalldates = FCl.Integer("exportalldates") != 0;
    s.exportallsizes = FCl.Integer("exportallsizes") != 0;
    s.exportsplitfilename = FCl.Integer("exportsplitfilename") != 0;
    s.exportpercentofparent = FCl.Flag("exportpercentofparent");
    s.exportdrivecapacity = FCl.Integer("exportdrivecapacity") != 0;
    s.exportmaxdepth = FCl.Integer("exportmaxdepth");
    s.exportlimit = FCl.Integer("exportlimit");
    // Points to the filters parsed once in Run, which outlive this context.
    context.filters = &FFilters;
    context.TreeDecimals = FConfig.DecimalPlaces();
    // Dates follow the system's locale here, unlike the sizes of the summary, which use the C
    // locale.
    LocaleDateSeparators(QLocale::system(), context.dateSeparator, context.timeSeparator);
    context.capacity = [this](const TViewSource& source) { return FSession.CapacityOf(source); };
    context.translate = Translation();
    if (FComparison)
        context.sizeBefore = [this](const TMFT_RECORD& r) -> const uint64_t* {
            // nullptr says that the baseline has no size for this record, which is not the same as
            // a size of 0. The callback is set only after a comparison, so a plain export has no
            // sizes before.
            const auto found = FSizesBefore.find(&r);
            return found == FSizesBefore.end() ? nullptr : &found->second;
        };
    const std::u16string name = OutputName("export");
    try {
        // The tree is what gets exported; the list parameter has to be filled, so an empty list
        // goes in.
        const TFileList none;
        ExportByName(name, TExportView::Tree, FTree, none, context,
                     {PLENOVA_VERSION, std::time(nullptr)});
    } catch (const std::exception& e) {
        // The reason is printed and kept in the status, but the exception stops here so that the
        // remaining outputs are still written.
        Error("cannot write the export: " + FailureText(e, "write the export"));
        FStatus = kExitFailure;
    }
}

void TJob::WriteFileTypes() {
    // Counts straight from the stores with the job's filters, not from the tree, so grouping and
    // sorting of the tree have no influence on the types.
    const TExtensionSummary summary = BuildExtensionSummary(FSession.Stores(), FFilters.include,
                                                            FFilters.exclude, FFilters.fullpath);
    TFileAssociationDetails fass;
    TFileTypeView view;
    view.Load(summary, fass);
    // Sorts what Load has filled in, so it comes after it. Without the option, or with text that
    // is no number, the order is by size.
    view.SetSortByOption(FCl.Integer("sortbyfiletypes"), fass);
    try {
        ExportFileTypes(OutputName("exportfiletypes"), view, fass, Translation());
    } catch (const std::exception& e) {
        Error("cannot write the file types: " + FailureText(e, "write the file types"));
        FStatus = kExitFailure;
    }
}

void TJob::WriteTreemap() {
    TTreemapImageRequest request;
    // The name is passed as typed with the job's start time beside it, where the other outputs
    // expand theirs through OutputName first.
    request.fileName = BytesToUtf16(FCl.Text("treemapimagefile"));
    request.localStart = FLocalStart;
    FConfig.LoadTreemapColours(request.colours);
    // The summary is built anew, because the one in WriteFileTypes is local to it and that output
    // may not have been asked for. Its largest extensions go into the colours loaded above.
    request.colours.SetTop12(BuildExtensionSummary(FSession.Stores(), FFilters.include,
                                                   FFilters.exclude, FFilters.fullpath)
                                 .ExtSizesTop12);
    request.gradient = FConfig.GradientEnabled();
    request.width = FCl.Integer("treemapimagewidth");
    request.height = FCl.Integer("treemapimageheight");
    request.gray = FCl.Flag("treemapimagegray");
    request.freeSpace = FCl.Flag("treemapimagefreespace");
    request.showAllocated = FCl.Flag("treemapimageshowallocated");
    request.showNames = FConfig.ShowTreemapFilenames();
    request.format = FFormat;
    request.capacity = [this](const TViewSource& source) { return FSession.CapacityOf(source); };
    request.input = TreemapInputOf(FTree);
    // Overrides the order taken from the tree, so it has to follow the line above: the picture
    // goes by allocated size, largest first, whatever --sortby says.
    request.input.SortColumn = kTreeAllocated;
    request.input.SortDescending = true;
    // A text such as "wide" has already become the fallback 1920 or 1080, but 0 and negative
    // numbers parse well and are stopped here, before any drawing.
    if (request.width <= 0 || request.height <= 0) {
        Error("the treemap image needs a width and a height above 0");
        FStatus = kExitFailure;
        return;
    }
    try {
        UiModule().saveTreemapImage(request);
    } catch (const std::exception& e) {
        Error("cannot write the treemap image: " + FailureText(e, "draw the treemap image"));
        FStatus = kExitFailure;
    }
}

void TJob::PrintSummary() {
    // A bare --summary has the value "1" and prints sizes with units; only the word "bytes", in
    // any case, gives plain numbers.
    const bool bytes = SameText(FCl.Text("summary"), "bytes");
    auto amount = [&](uint64_t value) {
        return bytes ? std::to_string(value) : FormatSize(value, FFormat).toStdString();
    };
    auto line = [&](const TMFT_RECORD& r, const std::string& path) {
        std::fprintf(FOut, "%s\t%s\t%lld files\t%lld folders\t%s\n",
                     amount(r.SubFoldersTotSize).c_str(), amount(r.SubFoldersTotSizeAlloc).c_str(),
                     static_cast<long long>(r.SubFoldersNumFiles()),
                     static_cast<long long>(r.SubFoldersNumDirs()), path.c_str());
    };
    // As given on the command line, like du.
    const auto& stores = FSession.Stores();
    // Stores are paired with the targets by position, so the path is printed as it was typed; a
    // store beyond the last target shows its own source. A store without a root record prints no
    // line.
    for (size_t i = 0; i < stores.size(); ++i)
        if (const TMFT_RECORD* root = FindViewRoot(*stores[i]))
            line(*root, i < FCl.Positional().size() ? FCl.Positional()[i]
                                                    : Utf16ToBytes(stores[i]->FSource));
    // With a single target the total would repeat its line, so it is printed from two stores on.
    if (stores.size() > 1) line(FSession.rootmftmulti(), "total");
    // Unreadable folders go to the error stream and do not change the exit status, so the totals
    // on the output stream stay easy to parse.
    for (const auto& store : FSession.Stores())
        if (store->FUnreadableFolders > 0)
            Error(std::to_string(store->FUnreadableFolders) + " folders of " +
                  Utf16ToBytes(store->FSource) + " could not be read");
}

// Removes what registering put into the user's data folder; no window, no
// configuration.
int Uninstall(const TJobStreams& streams) {
    const std::string failure = UpdateFileManagerMenusOfDesktopUser(
        TRegistrationChange::Remove, RegistrationPlacesOfThisProcess());
    // The registration calls return the reason for a failure as text, and an empty text means
    // success; ChangeFileManagerMenus below relies on the same rule.
    if (failure.empty()) return kExitSuccess;
    std::fprintf(streams.err, "plenova: %s\n", failure.c_str());
    return kExitFailure;
}

// The registration change made by this program started as the desktop
// user, for a process running as root for that user.
int ChangeFileManagerMenus(const std::vector<std::string>& arguments, const TJobStreams& streams) {
    // Needs exactly the call's name and one word. A missing word, an extra one or an unknown one
    // all leave change empty and end in the usage message.
    const auto change =
        arguments.size() == 2 ? RegistrationChangeNamed(arguments[1]) : std::nullopt;
    if (!change) {
        std::fprintf(streams.err, "plenova: -filemanagermenus needs register, remove or own\n");
        return kExitUsage;
    }
    const std::string failure = UpdateFileManagerMenus(*change, RegistrationPlacesOfThisProcess());
    if (failure.empty()) return kExitSuccess;
    std::fprintf(streams.err, "%s\n", failure.c_str());
    return kExitFailure;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& arguments, const TJobStreams& streams) {
    const TCommandLine cl(arguments);
    // These calls start with a single dash, so the parser files them under the positional
    // arguments. They are matched here, before a job could take them for a target.
    if (SameText(cl.First(), "-uninstall")) return Uninstall(streams);
    if (cl.First() == "-filemanagermenus") return ChangeFileManagerMenus(arguments, streams);
    if (cl.Flag("version")) {
        std::fprintf(streams.out, "Plenova %s\n", PLENOVA_VERSION);
        return kExitSuccess;
    }
    if (cl.Flag("help")) {
        std::fprintf(streams.out, "Plenova %s\n%s", PLENOVA_VERSION, UsageText().c_str());
        return kExitSuccess;
    }
    // Comes after the version and the help, so "--help --bogus" still prints the help. Only the
    // first unknown option is named, and nothing has been scanned or logged yet.
    if (!cl.UnknownOptions().empty()) {
        std::fprintf(streams.err, "plenova: unknown option %s (see --help)\n",
                     cl.UnknownOptions().front().c_str());
        return kExitUsage;
    }
    EnableDiagnosticLog(cl.Flag("debug"));
    WriteLogLine(std::string("Plenova ") + PLENOVA_VERSION + " Start");
    WriteLogLine("Command Line: " + cl.JoinOptionArguments());
    if (SameText(cl.First(), "-setlanguage")) {
        // The call's own name is the first positional argument, so the language is the second:
        // "-setlanguage de" has two. Without a language there is nothing to change, which counts
        // as success.
        if (cl.Positional().size() < 2) return kExitSuccess;
        const TConfigLocation location =
            GetConfigFilePath(ProcessConfigInputs(cl.Text("configfolder")));
        // Has to happen before the file is parsed on the next line, where a byte order mark would
        // sit in front of the first section's name.
        StripUtf8Bom(location.path);
        TIniFile ini(location.path);
        ini.Write(kMainSection, "Language", cl.Positional()[1]);
        try {
            // Saving throws when the file cannot be written. This path lies outside the job's own
            // try block, so the error is turned into an exit status here.
            ini.Save();
        } catch (const std::exception& e) {
            std::fprintf(streams.err, "plenova: %s\n", e.what());
            return kExitFailure;
        }
        return kExitSuccess;
    }
    TJob job(cl, streams);
    // Stays at failure when Run throws, as the assignment below is then skipped.
    int status = kExitFailure;
    try {
        status = job.Run();
    } catch (const std::exception& e) {
        // What no step caught ends the job with its reason, never an abort.
        const std::string text = FailureText(e, "finish the job");
        WriteLogLine("Exception Message: " + text);
        std::fprintf(streams.err, "plenova: %s\n", text.c_str());
    }
    // Written after a normal end and after a caught exception alike, so a log without this line
    // belongs to a run that was cut short or is still going.
    WriteLogLine("Terminating");
    return status;
}

}  // namespace plenova
