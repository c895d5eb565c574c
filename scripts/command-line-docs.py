#!/usr/bin/env python3
"""The manual page plenova(1) and the bash and zsh completions, made from
the one description of the command line: the program's own --help text.

usage: command-line-docs.py man|bash|zsh PROGRAM OUTPUT
"""
import re
import subprocess
import sys

OPTION = re.compile(r"^  --([a-z0-9]+)(=VALUE)?\s+(.*)$")


def help_text(program):
    environment = {"PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8", "QT_QPA_PLATFORM": "offscreen"}
    return subprocess.run([program, "--help"], check=True, capture_output=True, text=True,
                          env=environment).stdout


def parse(text):
    """(version, description paragraphs, examples, option groups, exit text)"""
    lines = text.splitlines()
    version = lines[0].split()[-1]
    paragraphs, examples, groups = [], [], []
    exit_text = ""
    block = []
    section = None
    for line in lines[2:] + [""]:
        if line.endswith(":") and not line.startswith(" "):
            section = line[:-1]
            if section == "Jobs" and not examples and not groups:
                section = "examples"
            else:
                groups.append((section, []))
            continue
        if section == "examples":
            if line.strip():
                examples.append(line.strip())
            else:
                section = None
            continue
        option = OPTION.match(line)
        if option and groups:
            groups[-1][1].append((option.group(1), bool(option.group(2)), option.group(3)))
            continue
        if line.strip():
            block.append(line.strip())
        elif block:
            paragraph = " ".join(block)
            if paragraph.startswith("Exit status:"):
                exit_text = paragraph[len("Exit status:"):].strip()
            elif not paragraph.startswith("usage:"):
                paragraphs.append(paragraph)
            block = []
    return version, paragraphs, examples, groups, exit_text


def roff(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text.startswith((".", "'")) else text


def manual_page(text):
    version, paragraphs, examples, groups, exit_text = parse(text)
    out = [
        f'.TH PLENOVA 1 "" "Plenova {version}" "User Commands"',
        ".SH NAME",
        "plenova \\- disk space analyser: folder tree, file list, file types and treemap",
        ".SH SYNOPSIS",
        ".B plenova",
        "[\\fIOPTION\\fR]... [\\fITARGET\\fR]...",
        ".br",
        ".B plenova -uninstall",
        ".SH DESCRIPTION",
        "Without a job option and with a display, Plenova opens its window on the targets",
        "(or on nothing): a folder tree with the totals of every folder, a ranked file list",
        "with search and duplicates, a file-type summary and a cushion treemap.",
    ]
    for paragraph in paragraphs:
        out += [".PP", roff(paragraph)]
    out.append(".SH OPTIONS")
    for group, options in groups:
        out += [".SS " + roff(group)]
        for name, takes_value, description in options:
            value = "=\\fIVALUE\\fR" if takes_value else ""
            out += [".TP", f"\\fB\\-\\-{name}\\fR{value}", roff(description)]
    out += [".SS Maintenance",
            ".TP", "\\fB\\-uninstall\\fR",
            "Removes what the option \\(lqFile manager menus\\(rq put into the user's data folder",
            "(the desktop entry, the MFT type, the icon and the file managers' menu entries),",
            "then ends; no window opens and no configuration is written.",
            ".SH EXAMPLES"]
    for example in examples:
        out += [".PP", ".nf", roff(example), ".fi"]
    out += [".SH EXIT STATUS", roff(exit_text),
            ".SH FILES",
            ".TP", "\\fI$XDG_CONFIG_HOME/plenova/Plenova3.ini\\fR",
            "The settings (see \\fB\\-\\-configfolder\\fR).",
            ".SH SEE ALSO", "\\fBdu\\fR(1), \\fBdf\\fR(1), \\fBncdu\\fR(1)"]
    return "\n".join(out) + "\n"


def option_words(text):
    words = []
    for _, options in parse(text)[3]:
        for name, takes_value, _ in options:
            words.append(f"--{name}=" if takes_value else f"--{name}")
    return words


def bash_completion(text):
    words = " ".join(option_words(text))
    return f"""# bash completion for plenova, made from its --help text
_plenova() {{
    local current=${{COMP_WORDS[COMP_CWORD]}}
    if [[ $current == --*=* ]]; then
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -- "${{current#*=}}"))
        return
    fi
    if [[ $current == -* ]]; then
        compopt -o nospace 2>/dev/null
        COMPREPLY=($(compgen -W "{words}" -- "$current"))
        local i
        for i in "${{!COMPREPLY[@]}}"; do
            [[ ${{COMPREPLY[i]}} == *= ]] || COMPREPLY[i]+=" "
        done
        return
    fi
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -f -- "$current"))
}}
complete -F _plenova plenova
"""


def zsh_completion(text):
    specs = []
    for _, options in parse(text)[3]:
        for name, takes_value, description in options:
            description = description.replace("'", "'\\''").replace("[", "(").replace("]", ")")
            description = description.replace(":", "\\:")
            if takes_value:
                specs.append(f"'--{name}=[{description}]:value:_files'")
            else:
                specs.append(f"'--{name}[{description}]'")
    body = " \\\n  ".join(specs)
    return f"""#compdef plenova
# zsh completion for plenova, made from its --help text
_arguments -s \\
  {body} \\
  '*:target:_files'
"""


def main():
    kind, program, output = sys.argv[1:4]
    text = help_text(program)
    make = {"man": manual_page, "bash": bash_completion, "zsh": zsh_completion}[kind]
    with open(output, "w", encoding="utf-8") as out:
        out.write(make(text))


if __name__ == "__main__":
    main()
