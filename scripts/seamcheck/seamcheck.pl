#!/usr/bin/env perl
# The seam check: each rule below has one home in the tree, and a copy of it anywhere else in
# the product sources is reported with its file and line. scripts/test.sh runs it (self-test
# first) as one counted case.
#
#   perl scripts/seamcheck/seamcheck.pl [ROOT]        scan ROOT (default: the source tree)
#   perl scripts/seamcheck/seamcheck.pl --self-test   prove the rules on tests/bad and tests/clean
#
# Rules (the name in brackets is the one an exception marker gives):
#   [empty-catch]     no catch whose braces hold nothing but blanks, line breaks and comments,
#                     whatever it catches: "catch (...) {}", "catch (const E&) { /* gone */ }".
#                     A failure ended is reported (ReportCaught) or handled; one that truly has
#                     nothing to tell carries the marker with its reason.
#   [case-fold]       no case folding outside foundation/TextRules.*: towlower, towupper,
#                     tolower, toupper, CharLower*, CharUpper*, lstrcmpi*, _wcsicmp, _stricmp,
#                     _wcsnicmp, _strnicmp, wcscasecmp, strcasecmp, wcsncasecmp, strncasecmp,
#                     CompareString/A/W/Ex/Ordinal, LCMapString* with LCMAP_LOWERCASE or
#                     LCMAP_UPPERCASE, and folds by hand: 'a' and 'A' joined by + or -, or a
#                     character moved by 32 (+ - ^ | with 32 or 0x20, & with ~0x20 or 0xDF) on a
#                     line that tests it against 'a', 'z', 'A' or 'Z', or in the statement such a
#                     line opens.
#   [command-number]  no command-number literal (60892 to 61085, decimal) outside
#                     foundation/CommandTable.*: name the command there instead.
#   [register-class]  no RegisterClass/RegisterClassEx (A/W) outside foundation/win/ModuleClasses.*,
#                     so unloading the module takes every class back.
#   [upward-decl]     no forward declaration ("class X;", "struct X;") of a type whose header lives
#                     only on a higher floor than the declaring file's: a low floor that names a
#                     higher floor's type hides a tie the build order does not show. The floors
#                     are the subsystem folders in the order of ROOT/CMakeLists.txt's foreach
#                     (engine above them all); a type's floor is where a header defines it.
#   [raw-scintilla]   no Scintilla header and no raw SCI_ message outside ui/synedit and edit: a
#                     memo is driven through the syntax memo's own members.
#   [command-offset]  no command number written as an offset: a command base (cmdBase, or a
#                     constant made from it) plus a number, or a call with a number of a helper
#                     that adds its argument to one ("Eng(28)"). Name the command instead.
#   [what-text]       no DecodeUtf8(e.what()) outside foundation/Errors.*: an exception's text is
#                     ExceptionText(e), which also reads a text in the system's code page.
#   [unguarded-entry] every window procedure (LRESULT CALLBACK f(HWND, UINT, WPARAM, LPARAM))
#                     and thread entry (DWORD WINAPI f(void*), a std::thread's function) runs its
#                     body through GuardBoundary (foundation/Errors.h), or keeps its failure for
#                     the thread that joins it (std::current_exception): an exception leaving one
#                     ends the host process.
# The rules read code only: comments and the text of string literals never match (character
# literals are code here, for the hand-made folds).
#
# An exception is written on the offending line, or on a later line of the same statement when
# the layout wrapped it (for a catch, on its line or as the comment in its body), naming the rule
# and giving the reason after a dash or a colon, so a reviewer finds every one with grep:
#     ::CharUpperBuffW(one, 1); // seam-check: allow case-fold — the host's own locale rule
#
# Scanned: *.cpp *.cc *.c *.h *.hpp *.inl *.rc under ROOT. Not scanned: build*/, thirdparty/,
# every tests/ folder (fixtures included: this check's own tests/ holds violations on purpose),
# and the test equipment tools/, bench/ and fuzz/: stand-in hosts, renderers and harnesses that
# imitate outside programs (their own window classes, their own case rules) and ship in no
# product module; scripts/, cmake/, docs/ and data/ hold no product code.
#
# Output: one line "path:line: rule: code" per finding, a "note:" line per debt to lower, then a
# summary line "seam check: N found (empty-catch a, ... unguarded-entry i), M allowed, owed
# raw-scintilla k" (the findings within the debts of %OWED).
# Exit 0 when nothing is found, 1 when something is, 2 when the tree cannot be read.
use strict;
use warnings;
use File::Find;
use File::Basename qw(dirname);
use File::Spec;

my @RULES = qw(empty-catch case-fold command-number register-class upward-decl raw-scintilla command-offset what-text
  unguarded-entry);

# Where each rule's one home is: files whose path (from ROOT) matches are not checked for it.
my %HOME = (
    'case-fold'      => qr{^foundation/TextRules\.(?:h|cpp)$},
    'command-number' => qr{^foundation/CommandTable\.(?:h|cpp)$},
    'register-class' => qr{^foundation/win/ModuleClasses\.(?:h|cpp)$},
    'raw-scintilla'  => qr{^(?:ui/synedit|edit)/},
    'command-offset' => qr{^foundation/CommandTable\.(?:h|cpp)$},
    'what-text'      => qr{^foundation/Errors\.(?:h|cpp)$},
);

# What the tree still owes a rule it learned late: per file, how many findings it had then. A
# file within its debt is counted as owed, not found; a file not listed, or one with more
# findings than it owes, is found as usual, so a debt can only shrink. Paying one: the calls go
# through the owner's members, and the file's line here is lowered or deleted (a line owing more
# than its file has is noted, so the number follows the payments).
my %OWED = (
    # The memo's own members (ui/synedit) cover these forms' calls once they are ported to them.
    'raw-scintilla' => {
        'aids/coderepo/win/ContextSearchForm.cpp'      => 31,
        'aids/search/win/SearchForms.cpp'              => 23,
        'attach/frame/win/EditorFrm.cpp'               => 13,
        'editors/plain/win/formScrivlet.cpp'           => 49,
        'editors/textproc/win/EditorOptionsDlg.cpp'    => 23,
        'editors/textproc/win/IncSearch.cpp'           => 2,
        'editors/textproc/win/MacroEditDlg.cpp'        => 38,
        'editors/textproc/win/MacroRecorder.cpp'       => 8,
        'editors/textproc/win/MultiReplaceDlg.cpp'     => 4,
        'editors/textproc/win/StylesOptForm.cpp'       => 3,
        'editors/textproc/win/TextProcessorMemo.cpp'   => 6,
        'editors/win/EditFrm.cpp'                      => 26,
        'editors/win/EditorPrint.cpp'                  => 8,
        'editors/win/ScrivletMain.cpp'                 => 31,
        'exec/results/win/SearchInTable.cpp'           => 4,
        'exec/results/win/TextPreviewForm.cpp'         => 11,
        'explorer/win/ObjRefsForm.cpp'                 => 9,
        'refactor/win/DependForm.cpp'                  => 16,
        'refactor/win/RefactPrvForm.cpp'               => 3,
    },
);

my $SKIP_TOP = qr{^(?:build[^/]*|thirdparty|tools|bench|fuzz|scripts|cmake|docs|data|\..*)$};
my $SOURCE = qr{\.(?:cpp|cc|c|h|hpp|inl|rc)$};

# ---- reading code ----

# The text with every comment and the inside of every string literal replaced by blanks; line
# breaks stay, so offsets keep their lines. Character literals stay as written. With $fill,
# comments are filled with that character instead, so they still count as something.
sub code_only {
    my ($s, $fill) = @_;
    my $out = '';
    my $blank = sub { my $t = shift; $t =~ s/[^\n]/ /g; $t };
    my $comment = defined $fill ? sub { my $t = shift; $t =~ s/[^\n]/$fill/g; $t } : $blank;
    # The literal prefix (L, u8R, ...) or word right before position p of the source.
    my $word_before = sub {
        my $p = shift;
        my $from = $p > 5 ? $p - 5 : 0;
        my $w = substr($s, $from, $p - $from);
        return $w =~ /(\w+)\z/ ? (($from > 0 && length($1) == length($w)) ? 'x' . $1 : $1) : '';
    };
    pos($s) = 0;
    while (pos($s) < length $s) {
        if ($s =~ /\G([^\/"']+)/gc) {
            $out .= $1;
        } elsif ($s =~ m{\G(//(?:[^\\\n]|\\.)*)}gcs) {
            $out .= $comment->($1); # a backslash at the line end continues the comment
        } elsif ($s =~ m{\G(/\*.*?(?:\*/|\z))}gcs) {
            $out .= $comment->($1);
        } elsif ($s =~ m{\G/}gc) {
            $out .= '/';
        } elsif (substr($s, pos($s), 1) eq '"') {
            my $prefix = $word_before->(pos($s));
            if ($prefix =~ /^(?:u8|[uUL])?R$/ && $s =~ /\G"([^()\\\s]{0,16})\(/gc) {
                my $close = ')' . $1 . '"';
                my $k = index($s, $close, pos($s));
                my $j = $k < 0 ? length $s : $k + length $close;
                my $from = pos($s) - 2 - length $1;
                $out .= '"' . $blank->(substr($s, $from + 1, $j - $from - 2)) . '"';
                pos($s) = $j;
            } else {
                $s =~ /\G"((?:[^"\\\n]|\\.)*)("?)/gcs;
                $out .= '"' . $blank->($1) . $2;
            }
        } else {
            # A quote after a digit or inside a word that is no literal prefix is a digit
            # separator (10'000), kept as it is; otherwise a character literal, kept whole.
            my $w = $word_before->(pos($s));
            if ($w ne '' && $w !~ /^(?:u8|[uUL])$/) {
                $s =~ /\G'/gc;
                $out .= "'";
            } else {
                $s =~ /\G('(?:[^'\\\n]|\\.)*'?)/gcs;
                $out .= $1;
            }
        }
    }
    return $out;
}

sub line_of {
    my ($text, $offset) = @_;
    return 1 + (substr($text, 0, $offset) =~ tr/\n//);
}

# The rule an exception marker on this source line allows, or ''.
sub allowed_rule {
    my ($line) = @_;
    return $line =~ m{seam-check:\s*allow\s+([a-z-]+)\s*(?:\x{2014}|\xE2\x80\x94|\x{2013}|\xE2\x80\x93|--|-|:)\s*\S} ? $1 : '';
}

# Whether a finding of rule on line $ln is allowed: a marker for it on that line or on a later
# line of the same statement (the layout may wrap a long one), up to the line that ends it with
# ";", "{" or "}"; for a catch, anywhere up to its closing brace (its body is only comments).
sub allowed_here {
    my ($src, $code, $ln, $rule) = @_;
    my $catch = $rule eq 'empty-catch';
    for (my $i = $ln - 1; $i < @$src && $i < $ln + 8; $i++) {
        return 1 if allowed_rule($src->[$i] // '') eq $rule;
        my $c = $code->[$i] // '';
        last if $catch ? ($i > $ln - 1 && $c =~ /\}/) || $c =~ /\{\s*\}/ : $c =~ /[;{}]\s*$/;
    }
    return 0;
}

my $LETTER_TEST = qr{(?:[<>]=?|[!=]=)\s*(?:u8|[uUL])?'[aAzZ]'|(?:u8|[uUL])?'[aAzZ]'\s*(?:[<>]=?|[!=]=)};
my $MOVE_32 = qr{(?:[-+^|]=?\s*(?:32|0[xX]20)\b|&=?\s*(?:~\s*0[xX]20|0[xX][dD][fF])\b)};
my $FOLD_CALL = qr{(?<![\w.])(?:
      towlower|towupper|tolower|toupper
    | CharLower(?:A|W|Buff|BuffA|BuffW)? | CharUpper(?:A|W|Buff|BuffA|BuffW)?
    | lstrcmpi[AW]?
    | _wcsicmp|_stricmp|_wcsnicmp|_strnicmp|wcscasecmp|strcasecmp|wcsncasecmp|strncasecmp
    | CompareString(?:A|W|Ex|Ordinal)?
    )\b}x;
my $ASCII_SHIFT = qr{(?:u8|[uUL])?'[aA]'\s*[-+]\s*(?:u8|[uUL])?'[aA]'};
my $COMMAND = qr{(?<![\w.'])(?:6089[2-9]|609[0-9][0-9]|610[0-7][0-9]|6108[0-5])[uUlL]{0,3}(?![\w.'])};

# ---- what the whole tree tells: floors, type homes, command bases ----

my @FLOORS;      # the subsystem folders, lowest first, then engine
my %TYPE_FLOORS; # type name => the lowest floor index of a header defining it
my (@BASES, @OFFSET_HELPERS);

# The floor index of a path from ROOT; -1 outside every floor.
sub floor_of {
    my ($rel) = @_;
    my ($best, $len) = (-1, -1);
    for my $i (0 .. $#FLOORS) {
        my $f = $FLOORS[$i];
        if (($rel eq $f || index($rel, "$f/") == 0) && length $f > $len) { ($best, $len) = ($i, length $f) }
    }
    return $best;
}

# The types a text defines (class, struct or union with a body).
sub defined_types {
    my ($code) = @_;
    my %t;
    while ($code =~ /(?<![\w:])(?:class|struct|union)\s+(?:__declspec\s*\([^)]*\)\s*|\[\[[^\]]*\]\]\s*)?(\w+)\s*(?:final\s*)?(?::\s*[^;{()]*)?\{/g) {
        $t{$1} = 1;
    }
    return \%t;
}

sub learn_tree {
    my ($root, $files) = @_;
    @FLOORS = ();
    %TYPE_FLOORS = ();
    if (open my $fh, '<', "$root/CMakeLists.txt") {
        local $/;
        my $t = <$fh>;
        while ($t =~ /foreach\(dir\s+([^)]*)\)\s*if\(EXISTS/g) { @FLOORS = split ' ', $1; }
    }
    push @FLOORS, 'engine' if @FLOORS;
    @BASES = ('cmdBase');
    my %helpers;
    my %codes;
    for my $rel (@$files) {
        open my $fh, '<:raw', "$root/$rel" or die "seam check: cannot read $root/$rel: $!\n";
        local $/;
        my $code = code_only(scalar <$fh>);
        $codes{$rel} = $code;
        if ($rel =~ /\.(?:h|hpp)$/ && (my $fi = floor_of($rel)) >= 0) {
            for my $t (keys %{defined_types($code)}) {
                $TYPE_FLOORS{$t} = $fi if !defined $TYPE_FLOORS{$t} || $fi < $TYPE_FLOORS{$t};
            }
        }
        next if $HOME{'command-offset'} && $rel =~ $HOME{'command-offset'};
        while ($code =~ /\b(\w+)\s*=\s*(?:\w+\s*\(\s*)?cmdBase\b(?!\s*[-+])/g) { push @BASES, $1 }
    }
    my $bases = join '|', map { quotemeta } @BASES;
    for my $code (values %codes) {
        while ($code =~ /\b(\w+)\s*\(\s*(?:const\s+)?(?:int|unsigned|UINT|u?int\d+_t)\s+(\w+)\s*\)\s*(?:const\s*)?(?:noexcept\s*)?\{\s*return\s+[^;]*\b(?:$bases)\b[\s)]*\+\s*\2\b/g) {
            $helpers{$1} = 1;
        }
    }
    @OFFSET_HELPERS = sort keys %helpers;
}

# The text from an opening brace at $open to its closing brace (code only), or to the end.
sub braced {
    my ($code, $open) = @_;
    my $depth = 0;
    for (my $i = $open; $i < length $code; $i++) {
        my $c = substr($code, $i, 1);
        $depth++ if $c eq '{';
        if ($c eq '}' && --$depth == 0) { return substr($code, $open, $i - $open + 1) }
    }
    return substr($code, $open);
}

my $SCI_INCLUDE = qr{^\s*\#\s*include\s*[<"](?:[\w./]*/)?(?:Scintilla|ScintillaTypes|ScintillaMessages|ScintillaCall|ILexer|ILoader|SciLexer|Lexilla|Sci_Position)\.h[">]};
my $SCI_MESSAGE = qr{(?<![\w.])SCI_[A-Z][A-Z0-9_]*\b};
my $WHAT_TEXT = qr{\bDecodeUtf8\s*\(\s*\w+\s*(?:\.|->)\s*what\s*\(\s*\)\s*\)};
my $WNDPROC = qr{\bLRESULT\s+(?:CALLBACK|WINAPI|__stdcall)\s+[\w:]+\s*\(\s*HWND\b[^)]*\)\s*(?:noexcept\s*)?\{};
my $THREADPROC = qr{\b(?:DWORD|unsigned(?:\s+int)?|UINT)\s+(?:WINAPI|__stdcall|CALLBACK)\s+[\w:]+\s*\(\s*(?:LPVOID|PVOID|void\s*\*)\s*\w*\s*\)\s*(?:noexcept\s*)?\{};
my $STDTHREAD = qr/\bstd::(?:thread|jthread)\b\s*(?:\w+\s*)?[(\{]\s*\[[^\]]*\]\s*(?:\([^)]*\)\s*)?(?:mutable\s*)?(?:->\s*[\w:]+\s*)?\{/;

# Findings of one file: [line, rule] pairs, in line order.
sub check_text {
    my ($rel, $text) = @_;
    my $code = code_only($text);
    my @lines = split /\n/, $code, -1;
    my @raw = split /\n/, $text, -1;
    my @found;
    my $home = sub { my $r = shift; $HOME{$r} && $rel =~ $HOME{$r} };

    # A catch whose body is blank once its comments are gone.
    while ($code =~ /\bcatch\s*\((?:[^()]|\([^()]*\))*\)\s*\{\s*\}/g) {
        push @found, [line_of($code, $-[0]), 'empty-catch'];
    }
    # Window procedures and thread entries: the guard in the body.
    for my $re ($WNDPROC, $THREADPROC, $STDTHREAD) {
        while ($code =~ /$re/g) {
            my ($at, $open) = ($-[0], $+[0] - 1);
            my $body = braced($code, $open);
            # The guard, or a body that keeps its failure for the thread that waits for it.
            push @found, [line_of($code, $at), 'unguarded-entry']
                if $body !~ /\bGuardBoundary(?:If)?\b/ && $body !~ /\bstd::current_exception\b/;
            pos($code) = $open + 1;
        }
    }
    # Forward declarations of a higher floor's types.
    my $fi = @FLOORS ? floor_of($rel) : -1;
    if ($fi >= 0) {
        my $own = defined_types($code);
        # At namespace scope, which the house layout keeps at the line's start.
        while ($code =~ /^(?:class|struct)\s+(\w+)\s*;/mg) {
            my $t = $1;
            next if $own->{$t} || !defined $TYPE_FLOORS{$t} || $TYPE_FLOORS{$t} <= $fi;
            push @found, [line_of($code, $-[0]), 'upward-decl'];
        }
    }
    my $bases = join '|', map { quotemeta } @BASES;
    my $helpers = @OFFSET_HELPERS ? join('|', map { quotemeta } @OFFSET_HELPERS) : '(?!)';
    for my $i (0 .. $#lines) {
        my $l = $lines[$i];
        my $ln = $i + 1;
        if (!$home->('case-fold')) {
            # The line before counts when its statement goes on here ("if (...)" or "... {").
            my $prev = $i > 0 && $lines[$i - 1] !~ /[;}]\s*$/ ? $lines[$i - 1] : '';
            if ($l =~ $FOLD_CALL || $l =~ $ASCII_SHIFT || ($l =~ /\bLCMapString\w*/ && $l =~ /\bLCMAP_(?:LOWER|UPPER)CASE\b/)
                || ($l =~ $MOVE_32 && ($l =~ $LETTER_TEST || $prev =~ $LETTER_TEST))) {
                push @found, [$ln, 'case-fold'];
            }
        }
        push @found, [$ln, 'command-number'] if !$home->('command-number') && $l =~ $COMMAND;
        push @found, [$ln, 'register-class'] if !$home->('register-class') && $l =~ /(?<![\w.])RegisterClass(?:Ex)?[AW]?\b/;
        if (!$home->('raw-scintilla') && ($l =~ $SCI_MESSAGE || (($raw[$i] // '') =~ $SCI_INCLUDE && $l =~ /^\s*\#/))) {
            push @found, [$ln, 'raw-scintilla'];
        }
        if (!$home->('command-offset')
            && ($l =~ /(?<![-\w])(?<!-\s)(?:$bases)\b[\s)]*\+\s*\d/ || $l =~ /(?<![\w.>:])(?:$helpers)\s*\(\s*\d/)) {
            push @found, [$ln, 'command-offset'];
        }
        push @found, [$ln, 'what-text'] if !$home->('what-text') && $l =~ $WHAT_TEXT;
    }
    return sort { $a->[0] <=> $b->[0] } @found;
}

sub source_files {
    my ($root) = @_;
    my @files;
    find({ no_chdir => 1, wanted => sub {
        my $rel = File::Spec->abs2rel($File::Find::name, $root);
        if (-d $_) {
            return if $rel eq '.';
            my $name = (split m{/}, $rel)[-1];
            if (($rel !~ m{/} && $rel =~ $SKIP_TOP) || $name eq 'tests') {
                $File::Find::prune = 1;
            }
            return;
        }
        push @files, $rel if $rel =~ $SOURCE;
    } }, $root);
    return sort @files;
}

# Scans a tree; returns (findings as "path:line: rule: code", counts by rule, allowed count).
sub scan {
    my ($root) = @_;
    my (@out, %count, $allowed, %owed, @notes);
    $allowed = 0;
    $count{$_} = 0 for @RULES;
    $owed{$_} = 0 for @RULES;
    my $real = File::Spec->rel2abs($root) eq File::Spec->rel2abs(dirname(__FILE__) . '/../..');
    my @files = source_files($root);
    learn_tree($root, \@files);
    for my $rel (@files) {
        my $path = "$root/$rel";
        open my $fh, '<:raw', $path or die "seam check: cannot read $path: $!\n";
        local $/;
        my $text = <$fh>;
        close $fh;
        my @src = split /\n/, $text, -1;
        my @code = split /\n/, code_only($text), -1;
        my (@mine, %n);
        for my $f (check_text($rel, $text)) {
            my ($ln, $rule) = @$f;
            my $line = $src[$ln - 1] // '';
            if (allowed_here(\@src, \@code, $ln, $rule)) {
                $allowed++;
                next;
            }
            (my $shown = $line) =~ s/^\s+|\s+$//g;
            $shown = substr($shown, 0, 120) if length $shown > 120;
            push @mine, [$rule, "$rel:$ln: $rule: $shown"];
            $n{$rule}++;
        }
        for my $rule (@RULES) {
            my $debt = $real ? $OWED{$rule}{$rel} : undef;
            next unless defined $debt;
            my $has = $n{$rule} // 0;
            push @notes, "$rel: $rule: owes $debt, has $has: lower its debt" if $has < $debt;
            next if $has > $debt;
            $owed{$rule} += $has;
            @mine = grep { $_->[0] ne $rule } @mine;
        }
        for (@mine) {
            push @out, $_->[1];
            $count{$_->[0]}++;
        }
    }
    if ($real) {
        for my $rule (sort keys %OWED) {
            for my $rel (sort keys %{$OWED{$rule}}) {
                push @notes, "$rel: $rule: owes $OWED{$rule}{$rel}, file gone: delete its debt" if !-e "$root/$rel";
            }
        }
    }
    return (\@out, \%count, $allowed, \%owed, \@notes);
}

sub summary {
    my ($out, $count, $allowed, $owed) = @_;
    my @debts = map { "$_ $owed->{$_}" } grep { $owed->{$_} } @RULES;
    return sprintf "seam check: %d found (%s), %d allowed%s", scalar @$out,
        join(', ', map { "$_ $count->{$_}" } @RULES), $allowed, @debts ? ', owed ' . join(', ', @debts) : '';
}

# ---- self-test ----

# tests/bad: every line marked "expect: <rule>, ..." must be found for each rule it names, as
# often as named, and nothing else ("expect next line:" marks the line after). tests/clean: nothing at all (homes, exceptions, near misses, skipped folders).
sub self_test {
    my $dir = File::Spec->rel2abs(dirname(__FILE__)) . '/tests';
    my $ok = 1;
    my (%got, %want, %byRule);
    my ($out) = scan("$dir/bad");
    for (@$out) { $got{"$1 $2"}++ if /^([^:]+:\d+): ([a-z-]+):/ }
    for my $rel (source_files("$dir/bad")) {
        open my $fh, '<:raw', "$dir/bad/$rel" or die "seam check: cannot read $rel: $!\n";
        my $ln = 0;
        while (my $l = <$fh>) {
            $ln++;
            next unless $l =~ /expect( next line)?:\s*([a-z-]+(?:\s*,\s*[a-z-]+)*)/;
            my $at = $1 ? $ln + 1 : $ln;
            $want{"$rel:$at $_"}++ for split /\s*,\s*/, $2;
        }
    }
    for my $k (sort keys %want) {
        my ($rule) = $k =~ / (\S+)$/;
        my $hit = ($got{$k} // 0) < $want{$k} ? ($got{$k} // 0) : $want{$k};
        $byRule{$rule}[0] += $want{$k};
        $byRule{$rule}[1] += $hit;
        if ($hit < $want{$k}) { print "self-test: not found: $k\n"; $ok = 0 }
    }
    for my $k (sort keys %got) {
        next if ($want{$k} // 0) >= $got{$k};
        print "self-test: found but not expected: $k\n";
        $ok = 0;
    }
    my ($cleanOut, undef, $allowed) = scan("$dir/clean");
    for (@$cleanOut) { print "self-test: clean sample found: $_\n"; $ok = 0 }
    # Each rule's exception in the clean samples must have been seen (and let through).
    if ($allowed != @RULES) { print "self-test: $allowed exceptions seen in the clean samples, not " . @RULES . "\n"; $ok = 0 }
    for my $rule (@RULES) {
        my ($n, $hit) = @{$byRule{$rule} // [0, 0]};
        if (!$n) { print "self-test: no bad sample for $rule\n"; $ok = 0 }
        printf "self-test: %s: %d of %d bad samples found\n", $rule, $hit // 0, $n // 0;
    }
    printf "self-test: clean samples: %d found, %d exceptions let through\n", scalar @$cleanOut, $allowed;
    print $ok ? "self-test: passed\n" : "self-test: FAILED\n";
    return $ok;
}

# ---- main ----

if (@ARGV && $ARGV[0] eq '--self-test') {
    exit(self_test() ? 0 : 1);
}
my $root = @ARGV ? $ARGV[0] : File::Spec->rel2abs(dirname(__FILE__) . '/../..');
$root =~ s{/+$}{};
-d $root or do { print "seam check: no folder $root\n"; exit 2 };
my ($out, $count, $allowed, $owed, $notes) = eval { scan($root) };
if (!$out) { print $@; exit 2 }
print "$_\n" for @$out;
print "note: $_\n" for @$notes;
print summary($out, $count, $allowed, $owed), "\n";
exit(@$out ? 1 : 0);
