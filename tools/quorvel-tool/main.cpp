// quorvel-tool: inspect and script templates, template sets, presets, adjustments and the hand-off
// file without opening the designer window.

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <exception>

#include "commands.h"

namespace {

// Entry point of the command-line tool. main drops the program path and answers help or an empty
// command line with this usage text. Otherwise it finds the command by exact name in kCommands and
// passes it the remaining arguments. Each command returns the exit code itself, and a
// std::exception escaping a command is reported through Fail as bad input.
constexpr char kUsage[] =
    "usage: quorvel-tool <command> [arguments]\n"
    "\n"
    "  preset NAME --size WxH [--inputs a,b,c,d]   the layout a layout button gives\n"
    "  template show FILE                          print the layout a template holds\n"
    "  template write FILE                         write a template from JSON on stdin\n"
    "  template name --size WxH --slot N --set N   print a template's file name\n"
    "  template scale FILE --from WxH --to WxH --out FILE\n"
    "                                              convert a template to another video size\n"
    "  template scale-set --folder DIR --set N --from WxH --to WxH [--overwrite]\n"
    "                                              convert a set's six slots to another size\n"
    "  set export --folder DIR --set N --out FILE\n"
    "                                              write a set's templates, every size, to a file\n"
    "  set import FILE --folder DIR --set N [--overwrite]\n"
    "                                              write a set file's templates as set N\n"
    "  adjust FILE --pip N --size WxH --op OP [--mode externo|interno] [--step F] [--repeat K]\n"
    "                                              apply a fine adjustment to a template\n"
    "  handoff [FILE]                              print what the designer reads from Quorvel.dat\n"
    "  image resample|fit-widescreen|convert-jpeg ...   picture tools (image --help)\n"
    "  render TEMPLATE --out FILE.png [--size WxH] [--background FILE]\n"
    "                                              compose one preview frame of a template\n";

struct Command {
    const char* name;
    int (*run)(const QStringList&);
};

// Searched in order by exact, case-sensitive name; a new command needs an entry here and a line in
// kUsage.
constexpr Command kCommands[] = {
    {"preset", quorvel::tool::RunPreset},   {"template", quorvel::tool::RunTemplate},
    {"set", quorvel::tool::RunSet},         {"adjust", quorvel::tool::RunAdjust},
    {"handoff", quorvel::tool::RunHandoff}, {"image", quorvel::tool::RunImage},
    {"render", quorvel::tool::RunRender},
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (args.isEmpty() || args.first() == QLatin1String("--help") ||
        args.first() == QLatin1String("-h") || args.first() == QLatin1String("help")) {
        // No arguments counts as an error, so usage goes to stderr with kExitBadInput; asking for
        // help prints it on stdout and exits 0.
        std::fputs(kUsage, args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? quorvel::tool::kExitBadInput : quorvel::tool::kExitOk;
    }
    // takeFirst removes the command name, so each Run function sees only its own arguments.
    const QString name = args.takeFirst();
    for (const Command& command : kCommands) {
        if (name == QLatin1String(command.name)) {
            try {
                return command.run(args);
            } catch (const std::exception& e) {
                // what() is narrow text, decoded with the local 8-bit codec.
                return quorvel::tool::Fail(QString::fromLocal8Bit(e.what()));
            }
        }
    }
    return quorvel::tool::Fail(QStringLiteral("unknown command \"%1\" (see --help)").arg(name));
}
