#!/usr/bin/perl
# Marks the entries of a zip whose names are not plain ASCII as UTF-8 (the language-encoding
# flag, bit 11 of the general-purpose flags, in the local and in the central header).
#
#   perl scripts/zip_utf8_names.pl ZIP
#
# Windows' own unpacking reads an unmarked name in the OEM code page, so the Japanese file
# names of the release would come out garbled; Info-ZIP's zip 3.0 in a UTF-8 locale stores the
# names as UTF-8 but does not mark them. The flag changes no offset and no checksum, so it is
# set in place. A name that is not valid UTF-8 is an error: marking it would be a lie.
use strict;
use warnings;

my ($path) = @ARGV;
die "usage: $0 ZIP\n" unless defined $path;
open my $fh, '+<:raw', $path or die "cannot open $path: $!\n";
my $d = do { local $/; <$fh> };

my $eocd = rindex $d, "PK\x05\x06";
die "$path: no end of central directory\n" if $eocd < 0;
my ($count, undef, $start) = unpack 'x10 v V V', substr($d, $eocd, 22);
my $p = $start;
my $marked = 0;
for my $i (1 .. $count) {
  die "$path: bad central directory entry $i\n" unless substr($d, $p, 4) eq "PK\x01\x02";
  my ($flags, $nlen, $xlen, $clen, $local) = unpack 'x8 v x18 v v v x8 V', substr($d, $p, 46);
  my $name = substr($d, $p + 46, $nlen);
  if ($name =~ /[^\x20-\x7e]/) {
    my $copy = $name;
    utf8::decode($copy) or die "$path: the name of entry $i is not UTF-8\n";
    die "$path: entry $i has no local header\n" unless substr($d, $local, 4) eq "PK\x03\x04";
    die "$path: the local name of entry $i differs\n"
      unless substr($d, $local + 30, unpack('v', substr($d, $local + 26, 2))) eq $name;
    for my $at ($p + 8, $local + 6) {
      substr($d, $at, 2) = pack 'v', unpack('v', substr($d, $at, 2)) | 0x800;
    }
    $marked++;
  }
  $p += 46 + $nlen + $xlen + $clen;
}
seek $fh, 0, 0 or die "$path: $!\n";
print $fh $d or die "$path: $!\n";
close $fh or die "$path: $!\n";
