# Sets the text of manual.txt into the frame of the manual page frq(5), so
# that the format is described in one place: manual.txt.
#
#   awk -v version=VERSION [-v out=FILE] -f manual_to_man.awk FRAME manual.txt
#
# The frame is a manual page whose line '.\" manual.txt' the converted text
# replaces, and whose @PROJECT_VERSION@ becomes VERSION. manual.txt is read
# as blocks of lines between blank lines, and its indentation kept:
#   a line over a line of "=" is the title: the frame's NAME stands for it;
#   a line over a line of "-" is a section heading;
#   a line that begins with "- " at the margin begins an item of a list, its
#     text indented by 2; a later block indented by 2 continues the item;
#   any other block at the margin is a paragraph;
#   a block indented deeper than the text around it is shown line by line
#     as it stands, unless some of its lines lie deeper than its first: then
#     each line as deep as the first is a tag, the deeper lines its paragraph.
# A sentence that names this manual must read true in both forms.
# Plain POSIX awk (Debian's mawk will do): the plain build needs nothing more.

BEGIN {
  marker = ".\\\" manual.txt"
  text_indent = 0  # indentation of the current item's text, 0 outside items
  lines = 0
  body = ""
}

FNR == NR {
  frame[++frame_lines] = $0
  next
}

/^[ \t]*$/ {
  Flush()
  next
}

# An item of a list begins a block of its own, blank line before it or not.
/^- / {
  Flush()
}

{
  block[++lines] = $0
}

END {
  Flush()
  for (i = 1; i <= frame_lines; i++)
    if (frame[i] == marker) found = 1
  if (!found) {
    print "manual_to_man.awk: the frame has no line '" marker "'" > "/dev/stderr"
    exit 1
  }
  if (out == "") out = "/dev/stdout"
  for (i = 1; i <= frame_lines; i++) {
    line = frame[i]
    if (line == marker) {
      printf "%s", body > out
      continue
    }
    while ((at = index(line, "@PROJECT_VERSION@")) > 0)
      line = substr(line, 1, at - 1) version substr(line, at + length("@PROJECT_VERSION@"))
    print line > out
  }
}

function Indent(line) {
  match(line, /^ */)
  return RLENGTH
}

# Text as roff shows it literally: a backslash is \e, a hyphen the minus
# sign \- (options, negative numbers and words like Ctrl-Z copy as they read),
# and a line may not begin with a control character.
function Escaped(line,    result, i, ch) {
  result = ""
  for (i = 1; i <= length(line); i++) {
    ch = substr(line, i, 1)
    if (ch == "\\") ch = "\\e"
    else if (ch == "-") ch = "\\-"
    result = result ch
  }
  if (result ~ /^[.']/) result = "\\&" result
  return result
}

function Emit(line) {
  body = body line "\n"
}

# Lines of running text: roff fills them, so their indentation goes.
function EmitText(first, last,    i, line) {
  for (i = first; i <= last; i++) {
    line = block[i]
    sub(/^ +/, "", line)
    Emit(Escaped(line))
  }
}

function Flush(    indent, i, body_indent) {
  if (lines == 0) return
  indent = Indent(block[1])
  if (lines == 2 && block[2] ~ /^=+$/) {
    # The title.
  } else if (lines == 2 && block[2] ~ /^-+$/) {
    Emit(".SS \"" Escaped(block[1]) "\"")
    text_indent = 0
  } else if (indent == 0 && block[1] ~ /^- /) {
    text_indent = 2
    Emit(".IP \\(bu " text_indent)
    block[1] = substr(block[1], 3)
    EmitText(1, lines)
  } else if (indent == 0) {
    text_indent = 0
    Emit(".PP")
    EmitText(1, lines)
  } else if (indent == text_indent) {
    Emit(".IP \"\" " text_indent)
    EmitText(1, lines)
  } else {
    body_indent = indent
    for (i = lines; i >= 2; i--)
      if (Indent(block[i]) > indent) body_indent = Indent(block[i])
    Emit(".RS " indent)
    if (body_indent == indent) {
      Emit(".PP")
      Emit(".nf")
      for (i = 1; i <= lines; i++) Emit(Escaped(substr(block[i], indent + 1)))
      Emit(".fi")
    } else {
      for (i = 1; i <= lines; i++) {
        if (Indent(block[i]) == indent) {
          Emit(".TP " (body_indent - indent))
          Emit("\\fB" Escaped(substr(block[i], indent + 1)) "\\fR")
        } else {
          Emit(Escaped(substr(block[i], Indent(block[i]) + 1)))
        }
      }
    }
    Emit(".RE")
  }
  lines = 0
}
