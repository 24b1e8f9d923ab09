"""Finds the pipes that pipefail makes fail by chance.

In a shell script that sets pipefail, a pipeline fails when its writer dies
of SIGPIPE, which it does whenever its reader stops before the writer is
done. This reports every pipe (`|` or `|&`, also in `$(...)`, `<(...)` and
backquotes) into such a reader: head; grep with -q, -m, -l or -L (--quiet,
--silent, --max-count, --files-with-matches, --files-without-match); awk with
an `exit` or `nextfile` outside its END blocks; sed with a `q` or `Q`
command. Comments, quoted text and here-documents are not read as code.

    python3 tests/early_readers.py SCRIPT...

prints `PATH:LINE: pipe into READER, ...` for each, LINE being the reader's,
and exits 1 if there is any.
"""
import os
import re
import sys

PIPES = ('|', '|&')
ASSIGNMENT = re.compile(r'[A-Za-z_][A-Za-z0-9_]*=')
# The options of each reader that take a value, and those that make it stop
# early.
GREP_VALUES = set('efmABCdD') | {'--regexp', '--file', '--max-count', '--after-context', '--before-context',
                                 '--context', '--directories', '--devices', '--label', '--include', '--exclude'}
GREP_STOPS = {'-q', '-l', '-L', '-m', '--quiet', '--silent', '--max-count', '--files-with-matches',
              '--files-without-match'}
AWK_VALUES = set('fvF') | {'--file', '--assign', '--field-separator'}
SED_VALUES = set('efl') | {'--expression', '--file', '--line-length'}


class Lexer:
    """Splits a script into tokens: ('word', TEXT, LINE) with the quotes
    taken off, and ('op', OPERATOR, LINE), newline included. The commands of
    each substitution make a token list of their own, in self.streams."""

    def __init__(self, text):
        self.text, self.i, self.line = text, 0, 1
        self.streams, self.heredocs = [], []

    def peek(self, n=1):
        return self.text[self.i:self.i + n]

    def stream(self, closer=''):
        """Lexes up to closer (`)` or a backquote) or the end."""
        tokens, word, start, depth = [], None, 0, 0

        def end_word():
            nonlocal word
            if word is not None:
                tokens.append(('word', ''.join(word), start))
            word = None

        while self.i < len(self.text):
            c = self.peek()
            if self.peek(2) == '\\\n':  # a line that goes on
                self.i += 2
                self.line += 1
            elif c in ' \t\n':
                end_word()
                self.i += 1
                if c == '\n':
                    tokens.append(('op', '\n', self.line))
                    self.line += 1
                    self.skip_heredocs()
            elif c == '#' and word is None:
                while self.i < len(self.text) and self.peek() != '\n':
                    self.i += 1
            elif c == closer and (c == '`' or depth == 0):
                self.i += 1
                break
            elif c in '|&;()' and not (word and word[-1] in ('<', '>')) and self.peek(2) != '&>':
                end_word()
                op = self.peek(2) if self.peek(2) in ('||', '|&', '&&', ';;') else c
                depth += {'(': 1, ')': -1}.get(op, 0)
                tokens.append(('op', op, self.line))
                self.i += len(op)
            else:
                if word is None:
                    word, start = [], self.line
                if self.peek(2) in ('$(', '<(', '>(') and self.peek(3) != '$((' or c == '`':
                    self.substitution(word)
                elif self.peek(2) == '<<':
                    word.append(self.heredoc())
                else:
                    word.append(self.quoted(c))
        end_word()
        return tokens

    def quoted(self, c):
        """Reads one character, a quoted string or an expansion at self.i;
        returns its text."""
        text, i = self.text, self.i
        if c == '\\':
            self.i += 2
            if text[i + 1:i + 2] == '\n':
                self.line += 1
                return ''
            return text[i + 1:i + 2]
        if c == "'" or text.startswith("$'", i):
            i += 1 if c == "'" else 2
            j = i
            while j < len(text) and text[j] != "'":
                j += 2 if c == '$' and text[j] == '\\' else 1
            self.line += text.count('\n', i, j)
            self.i = j + 1
            return text[i:j]
        if c == '"':
            self.i += 1
            out = []
            while self.i < len(text) and self.peek() != '"':
                if self.peek(2) == '$(' and self.peek(3) != '$((' or self.peek() == '`':
                    self.substitution(out)
                elif self.peek() == '\\':
                    out.append(self.quoted('\\'))
                else:
                    out.append(self.expansion())
            self.i += 1
            return ''.join(out)
        return self.expansion()

    def expansion(self):
        """Reads one character, or a whole ${...} or $((...)), which it
        gives as `$_`."""
        text, i = self.text, self.i
        pair = '{}' if self.peek(2) == '${' else '()' if self.peek(3) == '$((' else None
        if not pair:
            self.line += text[i] == '\n'
            self.i += 1
            return text[i]
        depth = 0
        while self.i < len(text):
            depth += {pair[0]: 1, pair[1]: -1}.get(self.peek(), 0)
            self.line += self.peek() == '\n'
            self.i += 1
            if depth == 0 and self.i > i + 2:
                break
        return '$_'

    def substitution(self, word):
        """Lexes $(...), <(...), >(...) or `...` as a stream of its own."""
        closer = '`' if self.peek() == '`' else ')'
        self.i += 1 if closer == '`' else 2
        self.streams.append(self.stream(closer))
        word.append('$_')

    def heredoc(self):
        """Reads <<< (a here-string), or << and the here-document's
        delimiter, which it notes to skip the text at the end of the line."""
        if self.peek(3) == '<<<':
            self.i += 3
            return '<<<'
        match = re.compile(r'<<(-?)\s*([\'"]?)([^\s;|&<>()\'"]+)\2').match(self.text, self.i)
        if not match:
            self.i += 2
            return '<<'
        self.heredocs.append((match.group(3), match.group(1)))
        self.i = match.end()
        return ''

    def skip_heredocs(self):
        for delimiter, dash in self.heredocs:
            while self.i < len(self.text):
                end = self.text.find('\n', self.i)
                end = len(self.text) if end < 0 else end
                line = self.text[self.i:end]
                self.i, self.line = end + 1, self.line + 1
                if (line.lstrip('\t') if dash else line) == delimiter:
                    break
        self.heredocs = []


def commands(tokens):
    """Yields (words, line, piped) for each simple command: its words, the
    line of its first word, and whether a pipe feeds it."""
    words, after = [], None
    for kind, text, line in tokens + [('op', ';', 0)]:
        if kind == 'word':
            words.append((text, line))
        elif not words and (text == '(' or text == '\n' and after in PIPES + ('||', '&&')):
            continue  # a subshell, or a pipeline that goes on after the line
        else:
            if words:
                yield [word for word, _ in words], words[0][1], after in PIPES
            words, after = [], text


def options(args, values, permute=True):
    """Splits args as getopt_long does: a list of (option, value) pairs and
    one of operands. values names the options that take one."""
    pairs, operands = [], []
    args = iter(args)
    for arg in args:
        if arg == '--':
            operands += args
        elif arg.startswith('--'):
            name, equals, value = arg.partition('=')
            pairs.append((name, value if equals or name not in values else next(args, '')))
        elif arg.startswith('-') and arg != '-':
            for k, letter in enumerate(arg[1:], 2):
                if letter in values:
                    pairs.append(('-' + letter, arg[k:] or next(args, '')))
                    break
                pairs.append(('-' + letter, ''))
        elif permute:
            operands.append(arg)
        else:
            operands += [arg, *args]
    return pairs, operands


def program(args, values, option, long_option, permute):
    """The program text of awk or sed: that of its -e options (sed) or its
    first operand; None when it is read from a file."""
    pairs, operands = options(args, values, permute)
    if any(name in ('-f', '--file') for name, _ in pairs):
        return None
    given = [value for name, value in pairs if name in (option, long_option)]
    return '\n'.join(given) if given else next(iter(operands), None)


def awk_stops(text):
    """Whether an awk program has an exit or nextfile outside its END blocks."""
    text = re.sub(r'"(\\.|[^"\\])*"', '""', text)
    text = re.sub(r'#.*', '', text)
    text = re.sub(r'((?:^|[(,!~{};&|\n])\s*)/(\\.|[^/\\\n])*/', r'\1//', text)
    while match := re.search(r'\bEND\s*{', text):
        i, depth = match.end(), 1
        while i < len(text) and depth:
            depth += {'{': 1, '}': -1}.get(text[i], 0)
            i += 1
        text = text[:match.start()] + text[i:]
    return re.search(r'\b(exit|nextfile)\b', text) is not None


def delimited(text, i, parts):
    """The index after `parts` parts ended by the delimiter at text[i]."""
    delimiter = text[i:i + 1]
    i += 1
    for _ in range(parts):
        while i < len(text) and text[i] != delimiter:
            i += 2 if text[i] == '\\' else 1
        i += 1
    return i


def sed_stops(text):
    """Whether a sed script has a q or Q command."""
    i = 0
    while i < len(text):
        c = text[i]
        if c in 'qQ':
            return True
        if c in '/\\':  # an address's regular expression, and its flags
            i = delimited(text, i + (c == '\\'), 1)
            while text[i:i + 1] in ('I', 'M'):
                i += 1
        elif c in 'sy':
            i = delimited(text, i + 1, 2)
            while i < len(text) and text[i] not in ';\n}':
                i = len(text) if text[i] == 'w' else i + 1
        elif c in 'aicrRwWe#':  # text, a file name or a comment, to the end of the line
            i = (text.find('\n', i) + 1) or len(text)
        elif c in 'btT:':  # a label
            i = min(j for j in (text.find(';', i), text.find('\n', i), len(text)) if j >= 0)
        else:  # an address, a separator or a command of one letter
            i += 1
    return False


def stops(words):
    """The reader's name if the command of words may stop before the end of
    its input, else None."""
    while words and (words[0] in ('{', '!', 'command', 'env', 'exec') or ASSIGNMENT.match(words[0])):
        words = words[1:]
    if not words:
        return None
    name, args = os.path.basename(words[0]), words[1:]
    if name == 'head':
        return name
    if name in ('grep', 'egrep', 'fgrep'):
        pairs, _ = options(args, GREP_VALUES)
        return name if any(option in GREP_STOPS for option, _ in pairs) else None
    if name in ('awk', 'gawk', 'mawk', 'nawk'):
        text = program(args, AWK_VALUES, None, None, permute=False)
        return name if text is not None and awk_stops(text) else None
    if name == 'sed':
        text = program(args, SED_VALUES, '-e', '--expression', permute=True)
        return name if text is not None and sed_stops(text) else None
    return None


def check(path):
    """Prints the early readers of the script at path; returns their number."""
    with open(path, encoding='utf-8') as file:
        lexer = Lexer(file.read())
    streams = [lexer.stream()] + lexer.streams
    found = [(line, piped and stops(words), ' '.join(words))
             for tokens in streams for words, line, piped in commands(tokens)]
    if not any(re.match(r'set( \S+)* -[a-zA-Z]*o pipefail\b', command) for _, _, command in found):
        return 0
    found = sorted((line, name) for line, name, _ in found if name)
    for line, name in found:
        print(f'{path}:{line}: pipe into {name}, which may stop before the writer ends (pipefail)')
    return len(found)


def main():
    count = sum([check(path) for path in sys.argv[1:]])
    sys.exit(1 if count else 0)


if __name__ == '__main__':
    main()
