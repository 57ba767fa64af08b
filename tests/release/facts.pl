#!/usr/bin/perl
# Reads what the release check needs from the files themselves, with nothing but Perl's core:
#
#   facts.pl version EXE   the version resource of a Windows program, one fact a line:
#                              FILEVERSION 1.2.0.0
#                              PRODUCTVERSION 1.2.0.0
#                              TRANSLATION 041104B0
#                              SYMBOLS 0              (entries in the COFF symbol table)
#                              STRING 041104B0 ProductName=Kelvo
#   facts.pl zipnames ZIP  every entry of a zip's central directory: "utf8|plain NAME", with
#                              utf8 when the entry's language-encoding flag (bit 11) is set
#
# Anything it cannot read is an error (exit 1), never an empty answer.
use strict;
use warnings;

binmode STDOUT, ':utf8';

sub slurp {
  my ($path) = @_;
  open my $fh, '<:raw', $path or die "cannot open $path: $!\n";
  local $/;
  my $d = <$fh>;
  close $fh;
  return $d;
}

sub need {
  my ($d, $off, $len, $what) = @_;
  die "truncated at $what\n" if $off < 0 || $off + $len > length $d;
}

# UTF-16LE code units up to the terminating zero (or $end), as a Perl string.
sub utf16z {
  my ($d, $off, $end) = @_;
  my @units;
  while ($off + 2 <= $end) {
    my $u = unpack 'v', substr($d, $off, 2);
    $off += 2;
    last if $u == 0;
    push @units, $u;
  }
  my $s = '';
  for (my $i = 0; $i < @units; $i++) {
    my $u = $units[$i];
    if ($u >= 0xD800 && $u < 0xDC00 && $i + 1 < @units && $units[$i + 1] >= 0xDC00 &&
        $units[$i + 1] < 0xE000) {
      $u = 0x10000 + (($u - 0xD800) << 10) + ($units[++$i] - 0xDC00);
    }
    $s .= chr $u;
  }
  return ($s, $off);
}

sub align4 { my ($x) = @_; return ($x + 3) & ~3; }

sub pe_version {
  my ($path) = @_;
  my $d = slurp($path);
  need($d, 0, 64, 'the DOS header');
  die "$path: not an MZ program\n" unless substr($d, 0, 2) eq 'MZ';
  my $pe = unpack 'V', substr($d, 0x3c, 4);
  need($d, $pe, 24, 'the PE header');
  die "$path: no PE signature\n" unless substr($d, $pe, 4) eq "PE\0\0";
  my ($nsec, $symptr, $nsym, $optsize) = unpack 'x2 v x4 V V v', substr($d, $pe + 4, 20);
  my $opt = $pe + 24;
  need($d, $opt, $optsize, 'the optional header');
  my $magic = unpack 'v', substr($d, $opt, 2);
  my $dirs = $magic == 0x20b ? $opt + 112 : $magic == 0x10b ? $opt + 96 : die "$path: magic $magic\n";
  my $ndirs = unpack 'V', substr($d, $dirs - 4, 4);
  die "$path: no resource directory\n" if $ndirs < 3;
  my ($res_rva) = unpack 'V', substr($d, $dirs + 16, 4);
  die "$path: no resources\n" unless $res_rva;

  # The image's table of where each of its pieces lies in memory and in the file.
  my @pieces;
  my $sh = $opt + $optsize;
  for my $i (0 .. $nsec - 1) {
    need($d, $sh + 40 * $i, 40, 'an entry of the table of pieces');
    my ($vsize, $va, $rawsize, $rawptr) = unpack 'x8 V V V V', substr($d, $sh + 40 * $i, 40);
    push @pieces, [$va, ($vsize > $rawsize ? $vsize : $rawsize), $rawptr];
  }
  my $off = sub {
    my ($rva) = @_;
    for my $s (@pieces) {
      return $rva - $s->[0] + $s->[2] if $rva >= $s->[0] && $rva < $s->[0] + $s->[1];
    }
    die "$path: address $rva lies in no piece of the image\n";
  };

  # The resource tree: type, then name, then language. RT_VERSION is type 16; the program has
  # one version resource, so the first name and the first language are it.
  my $base = $off->($res_rva);
  my $entry = sub {
    my ($dir, $id) = @_;
    need($d, $dir, 16, 'a resource directory');
    my ($named, $ids) = unpack 'x12 v v', substr($d, $dir, 16);
    for my $k (0 .. $named + $ids - 1) {
      my ($name, $to) = unpack 'V V', substr($d, $dir + 16 + 8 * $k, 8);
      next if defined $id && $name != $id;
      return $to;
    }
    die "$path: no version resource\n";
  };
  my $to = $entry->($base, 16);
  die "$path: version resource is not a directory\n" unless $to & 0x80000000;
  $to = $entry->($base + ($to & 0x7fffffff), undef);
  die "$path: version name is not a directory\n" unless $to & 0x80000000;
  $to = $entry->($base + ($to & 0x7fffffff), undef);
  die "$path: version language is a directory\n" if $to & 0x80000000;
  need($d, $base + $to, 16, 'the version data entry');
  my ($data_rva, $data_size) = unpack 'V V', substr($d, $base + $to, 8);
  my $v = $off->($data_rva);
  need($d, $v, $data_size, 'the version data');
  my $blob = substr($d, $v, $data_size);

  # VS_VERSIONINFO: nodes of (length, value length, type, key, value, children), each on a
  # 32-bit boundary. Text values are read up to their zero, whatever unit the value length
  # counts in (compilers differ there).
  my @out;
  my $walk;
  $walk = sub {
    my ($p, $end, @path) = @_;
    while ($p + 6 <= $end) {
      my ($len, $vlen, $type) = unpack 'v v v', substr($blob, $p, 6);
      last if $len == 0;
      my $node_end = $p + $len;
      die "version node runs past its parent\n" if $node_end > $end;
      my ($key, $q) = utf16z($blob, $p + 6, $node_end);
      $q = align4($q);
      if (!@path) {
        die "the root is \"$key\", not VS_VERSION_INFO\n" unless $key eq 'VS_VERSION_INFO';
        die "no fixed file info\n" if $vlen < 52;
        my ($sig, undef, $fms, $fls, $pms, $pls) = unpack 'V6', substr($blob, $q, 24);
        die sprintf("fixed file info signature %08x\n", $sig) unless $sig == 0xFEEF04BD;
        push @out, sprintf('FILEVERSION %d.%d.%d.%d', $fms >> 16, $fms & 0xffff, $fls >> 16, $fls & 0xffff);
        push @out, sprintf('PRODUCTVERSION %d.%d.%d.%d', $pms >> 16, $pms & 0xffff, $pls >> 16, $pls & 0xffff);
        $walk->(align4($q + $vlen), $node_end, $key);
      } elsif ($path[-1] eq 'StringFileInfo') {
        $walk->($q, $node_end, @path, $key);          # a string table, keyed by language
      } elsif (@path >= 2 && $path[-2] eq 'StringFileInfo') {
        my ($value) = $type == 1 ? utf16z($blob, $q, $node_end) : ('');
        push @out, "STRING $path[-1] $key=$value";
      } elsif ($key eq 'Translation' && $path[-1] eq 'VarFileInfo') {
        for (my $t = 0; $t + 4 <= $vlen; $t += 4) {
          my ($lang, $cp) = unpack 'v v', substr($blob, $q + $t, 4);
          push @out, sprintf('TRANSLATION %04X%04X', $lang, $cp);
        }
      } else {
        $walk->($q, $node_end, @path, $key);          # StringFileInfo, VarFileInfo
      }
      $p = align4($node_end);
    }
  };
  $walk->(0, length $blob);
  print "$_\n" for @out;
  print "SYMBOLS ", ($symptr ? $nsym : 0), "\n";
}

sub zip_names {
  my ($path) = @_;
  binmode STDOUT, ':raw';
  my $d = slurp($path);
  # The end-of-central-directory record is within the last 64 KiB + 22 bytes.
  my $eocd = rindex $d, "PK\x05\x06";
  die "$path: no end of central directory\n" if $eocd < 0;
  my ($count, $size, $start) = unpack 'x10 v V V', substr($d, $eocd, 22);
  my $p = $start;
  for my $i (1 .. $count) {
    need($d, $p, 46, 'a central directory entry');
    die "$path: bad central directory entry $i\n" unless substr($d, $p, 4) eq "PK\x01\x02";
    my ($flags, $nlen, $xlen, $clen) = unpack 'x8 v x18 v v v', substr($d, $p, 46);
    # The name's bytes as they are: UTF-8 ones print as such, others show as they are stored.
    my $name = substr($d, $p + 46, $nlen);
    print(($flags & 0x800 ? 'utf8' : 'plain'), " $name\n");
    $p += 46 + $nlen + $xlen + $clen;
  }
}

my ($what, $file) = @ARGV;
die "usage: $0 version EXE | zipnames ZIP\n" unless defined $file;
if ($what eq 'version') { pe_version($file) }
elsif ($what eq 'zipnames') { zip_names($file) }
else { die "usage: $0 version EXE | zipnames ZIP\n" }
