/*
 * Turns cellwright-cli's arguments into a CommandLineOptions and at most one error text, and
 * supplies the --help text. parseCommandLine walks the arguments once: a switch sets its bool, an
 * option with a value goes through a table of reader functions that check the value and store it
 * straight into the options, and anything else becomes an input unless it looks like an option
 * nobody knows. After the walk it checks options that only make sense beside another, fills in a
 * data format from the data file's name, and asks for inputs and an output. The first problem
 * found ends the parse with `error` set.
 */
#include "cli/commandlineoptions.h"

#include "export/framefiles.h"
#include "export/sheetatlas.h"
#include "formats/bitmapdecoding.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <functional>
#include <map>

namespace Cellwright {

namespace {

// Stores the number only when QString::toInt reads all of `text` as a decimal int and it lies in
// [lowest, highest], both ends included; on failure `value` keeps what it had, so a rejected
// option leaves its default in place.
bool readCount(const QString& text, int lowest, int highest, int& value)
{
    bool ok = false;
    const int read = text.toInt(&ok);
    if (!ok || read < lowest || read > highest)
        return false;
    value = read;
    return true;
}

// The part after the last dot, lower-cased: "Walk.CELLWRIGHT" gives "cellwright", "a.tar.gz" gives
// "gz", a name without a dot gives an empty text.
QString extensionOf(const QString& path)
{
    return QFileInfo(path).suffix().toLower();
}

} // namespace

ParsedCommandLine parseCommandLine(const QStringList& arguments)
{
    ParsedCommandLine parsed;
    // References into the returned struct, so every reader and check below writes into what the
    // caller receives.
    CommandLineOptions& o = parsed.options;
    QString& error = parsed.error;
    // The name of each recognised option in the order met, repeats included; the pairing checks
    // after the walk look here to see whether an option was given at all.
    QStringList given;

    // Each option that takes a value reads it here; false with `error` set when it is wrong.
    using Reader = std::function<bool(const QString&)>;
    // Builds a Reader bound to one int field: `target` and `error` are captured by reference, so
    // calling the reader writes the field, while the name and bounds are copied in.
    const auto count = [&error](const QString& name, int lowest, int highest, int& target) {
        return Reader([&error, name, lowest, highest, &target](const QString& value) {
            if (readCount(value, lowest, highest, target))
                return true;
            // Such as: --columns wants a whole number from 1 to 65535, not "0".
            error = QStringLiteral("%1 wants a whole number from %2 to %3, not \"%4\"")
                        .arg(name)
                        .arg(lowest)
                        .arg(highest)
                        .arg(value);
            return false;
        });
    };
    const auto text = [&error](const QString& name, QString& target) {
        return Reader([&error, name, &target](const QString& value) {
            // An empty value is refused, as from "--sheet=" where nothing follows the '='.
            if (value.isEmpty()) {
                error = name + QStringLiteral(" wants a value");
                return false;
            }
            target = value;
            return true;
        });
    };
    // Accepts only an exact, case-sensitive member of `allowed`: "Packed" is refused for --layout.
    const auto oneOf = [&error](const QString& name, const QStringList& allowed, QString& target) {
        return Reader([&error, name, allowed, &target](const QString& value) {
            if (allowed.contains(value)) {
                target = value;
                return true;
            }
            // The choices are joined with '|', such as: --trim is one of none|each|all, not
            // "some".
            error = QStringLiteral("%1 is one of %2, not \"%3\"").arg(name, allowed.join(QLatin1Char('|')), value);
            return false;
        });
    };

    // Option name to its reader. The readers are built anew on each call and capture references to
    // `o` and `error`, so they live only as long as this parse.
    const std::map<QString, Reader> withValue{
        {QStringLiteral("--columns"), count(QStringLiteral("--columns"), 1, 65535, o.columns)},
        {QStringLiteral("--cell"),
         [&o, &error](const QString& value) {
             // Anchored, with a lower-case 'x' and no spaces: "64x64" matches, "64X64" or "64 x
             // 64" does not. Static, so the pattern is compiled once.
             static const QRegularExpression size(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$"));
             const QRegularExpressionMatch match = size.match(value);
             // A text that does not match gives 0 here, so the single range check below also
             // reports malformed input. Five digits allow up to 99999, which the check cuts to
             // 65535.
             const int width = match.hasMatch() ? match.captured(1).toInt() : 0;
             const int height = match.hasMatch() ? match.captured(2).toInt() : 0;
             if (width < 1 || height < 1 || width > 65535 || height > 65535) {
                 error = QStringLiteral("--cell wants WIDTHxHEIGHT in pixels, such as 64x64, not \"%1\"").arg(value);
                 return false;
             }
             // As large as the largest picture the program opens, and no larger.
             if (isOversized(unsigned(width), unsigned(height))) {
                 error = QStringLiteral("--cell %1: a cell can have at most 100 million pixels").arg(value);
                 return false;
             }
             // Only a size that passed both checks is stored; otherwise the empty QSize default
             // stays.
             o.cell = QSize(width, height);
             return true;
         }},
        {QStringLiteral("--trim"),
         oneOf(QStringLiteral("--trim"), {QStringLiteral("none"), QStringLiteral("each"), QStringLiteral("all")},
               o.trim)},
        {QStringLiteral("--padding"), count(QStringLiteral("--padding"), 0, 65535, o.padding)},
        {QStringLiteral("--range"),
         [&o, &error](const QString& value) {
             // At most nine digits per side, so toInt cannot overflow (999999999 is below 2^31 -
             // 1), and with no sign allowed neither end can be negative.
             static const QRegularExpression range(QStringLiteral("^(\\d{1,9})-(\\d{1,9})$"));
             const QRegularExpressionMatch match = range.match(value);
             // FIRST equal to LAST passes: "5-5" keeps one frame. "7-3" is refused.
             if (!match.hasMatch() || match.captured(1).toInt() > match.captured(2).toInt()) {
                 error = QStringLiteral("--range wants FIRST-LAST, frame numbers from 0 with FIRST <= LAST, not \"%1\"")
                             .arg(value);
                 return false;
             }
             // Stored as an inclusive pair; whether LAST lies within the frames actually read is
             // not checked here.
             o.range = std::make_pair(match.captured(1).toInt(), match.captured(2).toInt());
             return true;
         }},
        {QStringLiteral("--sheet"), text(QStringLiteral("--sheet"), o.sheet)},
        {QStringLiteral("--layout"),
         oneOf(QStringLiteral("--layout"), {QStringLiteral("grid"), QStringLiteral("packed")}, o.layout)},
        {QStringLiteral("--spacing"), count(QStringLiteral("--spacing"), 0, 4096, o.spacing)},
        {QStringLiteral("--border"), count(QStringLiteral("--border"), 0, 4096, o.border)},
        {QStringLiteral("--extrude"), count(QStringLiteral("--extrude"), 0, 4096, o.extrude)},
        {QStringLiteral("--max-size"), count(QStringLiteral("--max-size"), 1, 16384, o.maxSize)},
        {QStringLiteral("--data"), text(QStringLiteral("--data"), o.data)},
        {QStringLiteral("--data-format"),
         oneOf(QStringLiteral("--data-format"),
               {QStringLiteral("hash"), QStringLiteral("array"), QStringLiteral("godot"), QStringLiteral("sparrow"),
                QStringLiteral("libgdx"), QStringLiteral("phaser-multi")},
               o.dataFormat)},
        {QStringLiteral("--frames"), text(QStringLiteral("--frames"), o.framesFolder)},
        {QStringLiteral("--prefix"),
         [&o](const QString& value) {
             // Unlike the text() readers, an empty prefix is accepted here; its one rule, no '/',
             // is checked after the walk.
             o.prefix = value;
             return true;
         }},
        {QStringLiteral("--format"), text(QStringLiteral("--format"), o.framesFormat)},
        {QStringLiteral("--bit-depth"), count(QStringLiteral("--bit-depth"), 1, 128, o.bitDepth)},
        {QStringLiteral("--digits"),
         count(QStringLiteral("--digits"), FrameFiles::kNarrowestPaddedNumber, FrameFiles::kWidestNumber, o.digits)},
        {QStringLiteral("--movie"), text(QStringLiteral("--movie"), o.movie)},
        {QStringLiteral("--fps"),
         [&o, rate = count(QStringLiteral("--fps"), 1, 1000, o.fps)](const QString& value) {
             // Marks that --fps was present even when it names the default rate: "--fps 32" still
             // makes the rate hold for frames that have durations of their own.
             o.fpsGiven = true;
             return rate(value);
         }},
        {QStringLiteral("--project"), text(QStringLiteral("--project"), o.project)},
    };
    // Switches take no value: being present sets the field to true, and nothing here sets one back
    // to false, so giving a switch twice changes nothing.
    const std::map<QString, bool*> switches{
        {QStringLiteral("--power-of-two"), &o.powerOfTwo},
        {QStringLiteral("--embed-all"), &o.embedAll},
        {QStringLiteral("--rotate"), &o.rotate},
        {QStringLiteral("--dedupe"), &o.dedupe},
        {QStringLiteral("--quiet"), &o.quiet},
        {QStringLiteral("--help"), &o.help},
        {QStringLiteral("--version"), &o.version},
    };

    // Set by a bare "--": every later argument is an input, even one starting with '-'.
    bool onlyInputs = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Anything not starting with "--" is an input, apart from the single-dash case below.
        if (onlyInputs || !argument.startsWith(QLatin1String("--"))) {
            // A single-dash word such as "-q" is refused, while a lone "-" (size 1) is kept as an
            // input.
            if (!onlyInputs && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
                error = QStringLiteral("unknown option \"%1\"").arg(argument);
                return parsed;
            }
            o.inputs.append(argument);
            continue;
        }
        // "--" only switches the mode; it is not recorded in `given`.
        if (argument == QLatin1String("--")) {
            onlyInputs = true;
            continue;
        }
        // "--name=value" is split at the first '=', so the value may hold more: "--prefix=a=b"
        // gives "a=b".
        const int equals = argument.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? argument : argument.left(equals);
        // A switch written with a value, such as "--quiet=yes", is an error rather than being
        // ignored.
        if (const auto found = switches.find(name); found != switches.end()) {
            if (equals >= 0) {
                error = QStringLiteral("%1 takes no value").arg(name);
                return parsed;
            }
            *found->second = true;
        } else if (const auto reader = withValue.find(name); reader != withValue.end()) {
            QString value;
            if (equals >= 0) {
                value = argument.mid(equals + 1);
            } else if (i + 1 < arguments.size()) {
                value = arguments.at(++i);
            } else {
                // The option was the last argument, so nothing is left to be its value.
                error = name + QStringLiteral(" wants a value");
                return parsed;
            }
            // Each reader writes its own message into `error` before returning false.
            if (!reader->second(value))
                return parsed;
        } else {
            error = QStringLiteral("unknown option \"%1\"").arg(name);
            return parsed;
        }
        // Only options that were recognised and whose value was accepted get this far.
        given.append(name);
    }
    // --help and --version skip every check below, even with no inputs; a bad option earlier in
    // the walk has already ended the parse, though.
    if (o.help || o.version)
        return parsed;

    // Fails only when `option` was given and its partner is missing. It goes by presence in
    // `given`, not by value, so "--spacing 0" without --sheet is still refused.
    const auto needs = [&given, &error](const QString& option, const QString& needed, bool present) {
        if (given.contains(option) && !present) {
            error = QStringLiteral("%1 goes with %2").arg(option, needed);
            return false;
        }
        return true;
    };
    // The || chain stops at the first pairing that fails, so only that one is reported.
    if (!needs(QStringLiteral("--data"), QStringLiteral("--sheet"), !o.sheet.isEmpty()) ||
        !needs(QStringLiteral("--data-format"), QStringLiteral("--sheet"), !o.sheet.isEmpty()) ||
        !needs(QStringLiteral("--padding"), QStringLiteral("--sheet"), !o.sheet.isEmpty()) ||
        !needs(QStringLiteral("--layout"), QStringLiteral("--sheet"), !o.sheet.isEmpty()) ||
        !needs(QStringLiteral("--spacing"), QStringLiteral("--sheet"), !o.sheet.isEmpty()) ||
        !needs(QStringLiteral("--border"), QStringLiteral("--sheet"), !o.sheet.isEmpty()) ||
        !needs(QStringLiteral("--extrude"), QStringLiteral("--sheet"), !o.sheet.isEmpty()) ||
        !needs(QStringLiteral("--max-size"), QStringLiteral("--sheet"), !o.sheet.isEmpty()) ||
        !needs(QStringLiteral("--rotate"), QStringLiteral("--layout packed"), o.layout == QLatin1String("packed")) ||
        !needs(QStringLiteral("--dedupe"), QStringLiteral("--layout packed"), o.layout == QLatin1String("packed")) ||
        !needs(QStringLiteral("--prefix"), QStringLiteral("--frames"), !o.framesFolder.isEmpty()) ||
        !needs(QStringLiteral("--format"), QStringLiteral("--frames"), !o.framesFolder.isEmpty()) ||
        !needs(QStringLiteral("--bit-depth"), QStringLiteral("--frames"), !o.framesFolder.isEmpty()) ||
        !needs(QStringLiteral("--digits"), QStringLiteral("--frames"), !o.framesFolder.isEmpty()) ||
        !needs(QStringLiteral("--embed-all"), QStringLiteral("--project"), !o.project.isEmpty()))
        return parsed;
    // The prefix begins each frame file's name inside the --frames folder, so it may not hold a
    // '/'.
    if (o.prefix.contains(QLatin1Char('/'))) {
        error = QStringLiteral("--prefix cannot hold a folder separator: \"%1\"").arg(o.prefix);
        return parsed;
    }
    // With --data but no --data-format, the format follows the data file's name; a name
    // SheetAtlas::formatForExtension does not recognise ends the parse. Without --data, dataFormat
    // is left as given, possibly empty.
    if (!o.data.isEmpty() && o.dataFormat.isEmpty()) {
        const SheetAtlas::Format implied = SheetAtlas::formatForExtension(o.data);
        if (implied == SheetAtlas::Format::None) {
            error = QStringLiteral("--data %1: give --data-format, or a name ending in .json, .tres, .xml or .atlas")
                        .arg(o.data);
            return parsed;
        }
        // Stored as a format name, so the checks below and later code see the same value as if
        // --data-format had been given.
        o.dataFormat = SheetAtlas::formatName(implied);
    }
    // Runs after the implied format is filled in, so "--rotate --data hero.json" is judged by the
    // format taken from ".json". The pairing checks above have already required --layout packed
    // with --rotate.
    if (o.rotate && !SheetAtlas::allowsRotation(SheetAtlas::formatNamed(o.dataFormat))) {
        error = QStringLiteral("--rotate needs atlas data whose engines turn frames back: --data-format hash, "
                               "array or sparrow (Godot's AtlasTexture cannot turn a frame, Phaser 3 draws turned "
                               "frames mirrored, libGDX turns them the other way)");
        return parsed;
    }
    // Compared through extensionOf, so the case does not matter: "Walk.Cellwright" passes.
    if (!o.project.isEmpty() && extensionOf(o.project) != QLatin1String("cellwright")) {
        error = QStringLiteral("--project wants a name ending in .cellwright, not \"%1\"").arg(o.project);
        return parsed;
    }
    // Inputs are checked after the option checks, so a bad option combination is reported before a
    // missing input.
    if (o.inputs.isEmpty()) {
        error = QStringLiteral("no input files");
        return parsed;
    }
    // The last check sets `error` and falls through to the same return; the options come back
    // filled in either way, and the caller tells success by `error` being empty.
    if (!o.hasOutput())
        error = QStringLiteral("nothing to write: give --sheet, --frames, --movie or --project");
    return parsed;
}

// The fixed usage text. The defaults it states (trim none, prefix Frame, format png, 32 fps) match
// the field initialisers in CommandLineOptions, and the ranges it states match the readers' bounds
// above, so a change to either side needs the same change here.
QString commandLineHelp()
{
    return QStringLiteral("Usage: cellwright-cli [options] INPUT...\n"
                          "\n"
                          "Arranges the frames of INPUTs (stills, animated pictures, movies and .cellwright\n"
                          "projects, in the order given) as the Cellwright window does, and exports them.\n"
                          "Animations and movies are broken into frames by ffmpeg, exactly as an import.\n"
                          "\n"
                          "Layout:\n"
                          "  --columns N            N columns (default: a project's, else a near-square sheet\n"
                          "                         of ceil(sqrt(frames)) columns)\n"
                          "  --cell WxH             custom cell size in pixels (default: a project's, else the\n"
                          "                         largest frame's)\n"
                          "  --power-of-two         keep the sheet's sides powers of two\n"
                          "  --trim none|each|all   trim transparent edges: each frame to its own box, or all\n"
                          "                         frames to one shared box (default: none)\n"
                          "  --padding N            N more pixels right of and below the sheet (--sheet only)\n"
                          "  --range FIRST-LAST     export frames FIRST to LAST, counted from 0 (default: all)\n"
                          "\n"
                          "Sheet layout (--sheet only):\n"
                          "  --layout grid|packed   the document's cells (default), or every frame trimmed of\n"
                          "                         its transparent border and packed tight (MaxRects); the\n"
                          "                         data puts each frame back in its cell, margins included\n"
                          "  --spacing N            N transparent pixels between frames (grid: between cells)\n"
                          "  --border N             N transparent pixels round the sheet's edge\n"
                          "  --extrude N            repeat each frame's edge pixels N times outward, against\n"
                          "                         bleeding when an engine filters (the data names the frame)\n"
                          "  --max-size N           pages of at most N x N pixels: OUT-0.png, OUT-1.png, ...\n"
                          "                         when the frames need more than one (at most 16384)\n"
                          "  --rotate               packed frames may be stored turned 90 degrees clockwise\n"
                          "                         (with --data-format hash, array or sparrow)\n"
                          "  --dedupe               identical packed frames are stored once, listed under\n"
                          "                         each name\n"
                          "  --power-of-two         with --layout packed: the pages' sides powers of two\n"
                          "\n"
                          "Outputs (one or more):\n"
                          "  --sheet OUT.png        one sprite sheet (any still format Cellwright saves)\n"
                          "    --data OUT.json|OUT.tres|OUT.xml|OUT.atlas\n"
                          "                         atlas data for game engines beside the sheet\n"
                          "    --data-format hash|array|godot|sparrow|libgdx|phaser-multi\n"
                          "                         JSON hash or array (Phaser, PixiJS), a Godot 4\n"
                          "                         SpriteFrames resource, Starling/Sparrow XML, a libGDX/\n"
                          "                         Spine atlas or a Phaser 3 multi-atlas; follows --data's\n"
                          "                         extension when not given (.json: hash, .tres: godot,\n"
                          "                         .xml: sparrow, .atlas: libgdx); alone it writes the\n"
                          "                         data beside the sheet, named after it; a sheet on\n"
                          "                         several pictures has a hash, array or Sparrow file for\n"
                          "                         each (OUT-0.json, ...), the others one for all\n"
                          "  --frames DIR           one numbered file per frame in the folder DIR\n"
                          "    --prefix P           file names start with P (default: Frame)\n"
                          "    --format EXT         file format (default: png)\n"
                          "    --bit-depth N        bits per pixel (default: the format's first)\n"
                          "    --digits N           pad frame numbers with zeros to N digits, 2 to 6: with 3,\n"
                          "                         frame 7 is Frame007.png (default: no padding, Frame7.png)\n"
                          "  --movie OUT.mp4|.mov|.gif|.apng   a movie or animated picture, through ffmpeg\n"
                          "  --fps N                frames per second of the movie and of the atlas data's\n"
                          "                         frame durations; given, it holds for every frame, also\n"
                          "                         those that keep their animation's durations (default:\n"
                          "                         32, for the frames without durations)\n"
                          "  --project OUT.cellwright   the arranged document as a project: the frames of\n"
                          "                         movies and animations go inside it, the other pictures\n"
                          "                         are named by their paths\n"
                          "    --embed-all          every picture inside the project, as the window's\n"
                          "                         \"Save with all frames inside...\"\n"
                          "\n"
                          "Other:\n"
                          "  --quiet                no progress lines (errors are always printed)\n"
                          "  --help                 this text\n"
                          "  --version              the program's version\n"
                          "\n"
                          "Exit codes: 0 done; 1 wrong usage, or an output that would destroy an input or\n"
                          "another output; 2 an input could not be read (the rest were exported, and each\n"
                          "failure was reported); 3 an output could not be written, a frame's picture could\n"
                          "not be read when it was exported, or there were no frames to write. An export\n"
                          "writes all of its files or none: nothing is replaced when it fails.\n"
                          "\n"
                          "Examples:\n"
                          "  cellwright-cli --sheet walk.png --data walk.json walk.gif\n"
                          "  cellwright-cli --trim all --columns 8 --sheet run.png --data run.tres run_*.png\n"
                          "  cellwright-cli --layout packed --extrude 1 --max-size 2048 --sheet hero.png \\\n"
                          "      --data hero.json hero_*.png       (PixiJS: Assets.load('hero.json'))\n"
                          "  cellwright-cli --range 0-11 --frames out --prefix idle_ --digits 3 idle.mp4\n"
                          "  cellwright-cli --movie preview.gif --fps 12 --project walk.cellwright walk.gif\n");
}

} // namespace Cellwright
