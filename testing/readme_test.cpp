// The README's transcripts are what the programs print: each ```console
// block is run, command by command, in a scratch copy of the example folder
// with the kit's programs first on the PATH, and what each command prints,
// standard error included, must be the lines under it. The blocks of one
// section (from a heading to the next) run in the same folder, one after
// another, so that a walk through steps may explain each between them.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run.h"

namespace {

struct Step {
  std::string command;
  std::string output;
};

struct Transcript {
  int line;  // of the section's first block's opening fence
  std::vector<Step> steps;
};

// A transcript for each section that holds ```console blocks.
std::vector<Transcript> transcripts(const std::string& readme) {
  std::vector<Transcript> found;
  std::istringstream lines(readme);
  bool in_fence = false, in_console = false, new_section = true;
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    if (!in_fence && line.starts_with("#")) {
      new_section = true;
    } else if (!in_fence && line.starts_with("```")) {
      in_fence = true;
      in_console = line == "```console";
      if (in_console && new_section) found.push_back({number, {}});
      if (in_console) new_section = false;
    } else if (in_fence && line.starts_with("```")) {
      in_fence = in_console = false;
    } else if (in_console && line.starts_with("$ ")) {
      found.back().steps.push_back({line.substr(2), ""});
    } else if (in_console && !found.back().steps.empty()) {
      found.back().steps.back().output += line + "\n";
    }
  }
  return found;
}

// Where the programs are, for the PATH.
std::string program_folders() {
  std::string folders;
  for (const char* program : {GLYPHPICK, GLYPHVIEW, NAMECODES, HIGHCHART, SKIPHEAD
#ifdef FONTPREP
                              ,
                              FONTPREP
#endif
       })
    folders += std::filesystem::path(program).parent_path().string() + ":";
  return folders;
}

// Why a transcript cannot run here, or "" where it can: the fonts of a
// package the machine lacks, a program not built.
std::string missing_for(const Transcript& transcript) {
  const struct {
    const char* path;
    const char* package;
  } fonts[] = {{"/usr/share/consolefonts", "console-setup-linux"},
               {"/usr/share/fonts/truetype/dejavu", "fonts-dejavu-core"}};
  std::string why;
  for (const Step& step : transcript.steps) {
#ifndef FONTPREP
    if (step.command.find("fontprep") != std::string::npos)
      why = "fontprep is not built: apt-get install libfreetype-dev zlib1g-dev";
#endif
    for (const auto& [path, package] : fonts)
      if (step.command.find(path) != std::string::npos && why.empty())
        why = kit::missing("package " + std::string(package) + " (" + path + ")",
                           "test -e '" + std::string(path) + "'");
  }
  return why;
}

TEST(Readme, TranscriptsAreWhatTheProgramsPrint) {
  const std::filesystem::path source = KIT_SOURCE_DIR;
  const std::vector<Transcript> all = transcripts(kit::slurp(source / "README.md"));
  ASSERT_FALSE(all.empty());
  const std::string path = "PATH=" + program_folders() + "$PATH; export PATH; exec 2>&1\n";
  std::string skipped;
  for (const Transcript& transcript : all) {
    SCOPED_TRACE("README.md line " + std::to_string(transcript.line));
    if (const std::string why = missing_for(transcript); !why.empty()) {
      skipped += "README.md line " + std::to_string(transcript.line) + ": " + why + "\n";
      continue;
    }
    const kit::Scratch dir;
    for (const char* file : {"mini.fnt", "vfon.txt"})
      std::filesystem::copy_file(source / "example" / file, dir / file);
    for (const Step& step : transcript.steps) {
      SCOPED_TRACE(step.command);
      EXPECT_EQ(
          kit::run({.program = "/bin/sh", .args = {"-c", path + step.command}}, dir.path()).out,
          step.output);
    }
  }
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

}  // namespace
