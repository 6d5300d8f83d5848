// starhop-content: the command-line tool for the people who make songs.
#include <CLI/CLI.hpp>

#include <iostream>

#include "content/note_data.h"
#include "engine/application.h"
#include "engine/command_line.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "tools/content/content_commands.h"

namespace {

// CLI11 checks names before any command runs, so a bad difficulty fails without touching files.
std::string CheckDifficulty(const std::string& name) {
    // CLI11 takes an empty string as valid and any other text as the error to show.
    return starhop::DifficultyFromName(name)
               ? std::string()
               : "unknown difficulty \"" + name + "\" (SuperEasy, Easy, Normal, Advanced or SuperHard)";
}

}  // namespace

// Describes the command line, parses it, then runs the one chosen command. Results go to standard
// output and errors to standard error; a failed command exits with 1.
int main(int argc, char** argv) {
    engine::SetLogToStderr(false);  // the tool reports on its own terms
    const std::vector<std::string> args(argv, argv + argc);
    const std::string program = engine::ProgramName(args, "starhop-content");
    CLI::App app{
        "Encrypts, decrypts and inspects Starhop note-chart content files, and imports the player's own songs.",
        program};
    // Exactly one subcommand is accepted, so just one of the parsed() tests further down holds.
    app.require_subcommand(1);
    // The options above every subcommand are taken after it too (`import FILE --data-dir D`).
    app.fallthrough();
    app.set_version_flag("--version", program + " " + std::string(engine::Application::version()),
                         "Print the version and exit");
    bool json = false;
    std::optional<std::filesystem::path> keyFile;
    app.add_option("--key-file", keyFile,
                   "content key JSON (default: $STARHOP_ASSETS/content_key.json, else the built-in key)");

    // Several subcommands bind these same variables, which works because only one of them is
    // parsed in a run. encrypt and decrypt both read `input` and write `output`; only the meaning
    // of the files is swapped.
    std::filesystem::path input;
    std::filesystem::path output;
    std::string difficultyName;

    CLI::App* encrypt = app.add_subcommand("encrypt", "MIDI file to content file");
    encrypt->add_option("midi", input, "plain Standard MIDI File")->required();
    encrypt->add_option("content", output, "content file to write (- for standard output)")->required();
    CLI::App* decrypt = app.add_subcommand("decrypt", "content file to MIDI file");
    decrypt->add_option("content", input, "content file")->required();
    decrypt->add_option("midi", output, "MIDI file to write (- for standard output)")->required();
    CLI::App* info = app.add_subcommand("info", "format, tracks, ticks, tempo, event and note counts");
    info->add_option("file", input, "content file or MIDI file")->required();
    info->add_flag("--json", json, "one JSON object in place of the text");
    CLI::App* notes = app.add_subcommand("notes", "the notes of a difficulty as JSON lines");
    CLI::App* beats = app.add_subcommand("beats", "the beat-time text of a difficulty (seconds joined by #)");
    // Both commands take the same arguments. The difficulty is required here, unlike for import,
    // which falls back to Normal.
    for (CLI::App* command : {notes, beats}) {
        command->add_option("file", input, "content file or MIDI file")->required();
        command->add_option("--difficulty", difficultyName, "SuperEasy, Easy, Normal, Advanced or SuperHard")
            ->required()
            ->check(CLI::Validator(CheckDifficulty, "DIFFICULTY"));
    }
    CLI::App* sample = app.add_subcommand("sample", "write our sample chart as a MIDI file");
    sample->add_option("midi", output, "MIDI file to write (- for standard output)")->required();

    std::string songName;
    std::string songId;
    std::string dataDir;
    app.add_option("--data-dir", dataDir,
                   "the game's writable data folder (default: $STARHOP_DATA_DIR, else the XDG data folder)");
    CLI::App* import = app.add_subcommand(
        "import", "chart an audio file (Ogg Vorbis, MP3, FLAC, WAV) and add it to the player's songs");
    import->add_option("file", input, "audio file")->required();
    import->add_option("--name", songName, "name shown in the song list (default: the file's name)");
    import->add_option("--difficulty", difficultyName, "SuperEasy, Easy, Normal, Advanced or SuperHard")
        ->default_str("Normal")
        ->check(CLI::Validator(CheckDifficulty, "DIFFICULTY"));
    import->add_flag("--json", json, "one JSON object in place of the text");
    CLI::App* imported = app.add_subcommand("imported", "list the player's imported songs");
    imported->add_flag("--json", json, "one JSON array of the songs in place of the text");
    CLI::App* removeImported = app.add_subcommand("remove", "remove an imported song");
    removeImported->add_option("id", songId, "the song's id, as `imported` lists it")->required();

    // A value means the run ends here with that exit status, before any key or file is touched.
    if (const std::optional<int> exit = engine::ParseCommandLine(app, args, std::cout, std::cerr)) return *exit;
    // Has to come before the song commands build their UserLibrary, which works in the data
    // folder.
    if (!dataDir.empty()) engine::SetDataDirOverride(dataDir);
    // default_str changes only what the help shows and leaves the variable empty, so the default
    // is filled in here.
    if (import->parsed() && difficultyName.empty()) difficultyName = "Normal";
    try {
        // Runs for every subcommand, so a --key-file that doesn't exist stops even those that need
        // no key, such as `imported`.
        starhop::tools::UseContentKey(keyFile);
        if (encrypt->parsed()) starhop::tools::EncryptCommand(input, output);
        if (decrypt->parsed()) starhop::tools::DecryptCommand(input, output);
        if (sample->parsed()) starhop::tools::SampleCommand(output);
        if (info->parsed()) starhop::tools::InfoCommand(input, json, std::cout);
        // Looked up for every command but dereferenced only by notes, beats and import, where
        // CheckDifficulty or the default above has ensured a known name. It may hold no value for
        // the others.
        const auto difficulty = starhop::DifficultyFromName(difficultyName);
        if (notes->parsed()) starhop::tools::NotesCommand(input, *difficulty, std::cout);
        if (beats->parsed()) starhop::tools::BeatsCommand(input, *difficulty, std::cout);
        if (import->parsed()) starhop::tools::ImportCommand(input, songName, *difficulty, json, std::cout);
        if (imported->parsed()) starhop::tools::ImportedCommand(json, std::cout);
        if (removeImported->parsed()) starhop::tools::RemoveImportedCommand(songId, std::cout);
    } catch (const starhop::tools::ToolError& error) {
        // ToolError derives from std::exception, so its handler has to stand first. Its message
        // already says what failed, so no path is added.
        std::cerr << program << ": " << error.what() << '\n';
        return 1;
    } catch (const std::exception& error) {  // out of memory and the like: still a clean failure
        // These messages don't name a file, so the path is added: the input where there is one,
        // else the output, as for `sample`.
        std::cerr << program << ": " << (input.empty() ? output : input).string() << ": " << error.what() << '\n';
        return 1;
    }
    // The commands don't test the stream they write to. After this flush, a full disk or a closed
    // pipe shows in its state and becomes exit status 1 instead of a silent loss of output.
    std::cout.flush();
    if (!std::cout) {
        std::cerr << program << ": standard output: cannot be written\n";
        return 1;
    }
    return 0;
}
