/*
 * Builds the playlist purely as data: no note is parsed, arranged or played here. Each tune
 * function fills a TuneSpec with tempo, meter, style, the accompanying instruments and two lines
 * of text, melody and chords, then lists sections, each a pass over the tune with its own lead,
 * intensity and optional key or tempo. The functions share no state, so they can be edited one at
 * a time. What must hold is that melody and chords agree bar for bar, and that playlistTracks
 * keeps its order. A field that a function leaves out keeps the value a fresh TuneSpec has.
 */
#include "audio/Tunes.h"

namespace floeplay::mediagen {

namespace {

// General MIDI programs (0-based) used below.
enum Gm : int {
  // Published General MIDI tables count from 1, so each value is one lower than the number found
  // there: a trumpet is 57 in the tables and 56 here. The enum is unscoped so that a name converts
  // by itself to the int that sec() takes, side by side with -1, which is no program at all.
  Piano = 0,
  Celesta = 8,
  Glockenspiel = 9,
  MusicBox = 10,
  Vibraphone = 11,
  TubularBells = 14,
  ChurchOrgan = 19,
  Accordion = 21,
  NylonGuitar = 24,
  AcousticBass = 32,
  FingerBass = 33,
  Violin = 40,
  Cello = 42,
  Contrabass = 43,
  Pizzicato = 45,
  Harp = 46,
  Strings = 48,
  SlowStrings = 49,
  Choir = 52,
  Trumpet = 56,
  Trombone = 57,
  Tuba = 58,
  FrenchHorn = 60,
  Brass = 61,
  Oboe = 68,
  Bassoon = 70,
  Clarinet = 71,
  Piccolo = 72,
  Flute = 73,
  Banjo = 105,
};

// The arguments are positional, so a late one can only be set by spelling out those before it:
// korobeiniki passes -1 and 0 just to reach bpm. Lead, intensity, harmony and sparkle are all
// plain ints, so two swapped arguments still compile. Transpose counts semitones: 2 lifts a pass
// by a whole tone.
Section sec(int lead, int intensity, int harmony = -1, int sparkle = -1, int transpose = 0, double bpm = 0) {
  Section s;
  s.lead = lead;
  s.intensity = intensity;
  s.harmony = harmony;
  s.sparkle = sparkle;
  s.transpose = transpose;
  s.bpm = bpm;
  return s;
}

// 0: the hat and the wizard's stars. A minor-key carol on celesta and woodwinds, lightly magical.
PlaylistTrack godRestYe() {
  TuneSpec t;
  t.file = "god_rest_ye.mid";
  t.volume = 1.17;
  t.title = "God Rest Ye Merry, Gentlemen";
  t.bpm = 126;
  t.barBeats = 4;
  t.style = Style::March;
  // A note is a letter with an optional sharp, an octave and a length: w, h, q, e and s run from
  // whole note to sixteenth, a dot adds half, and r in place of a pitch is a rest. Each full bar
  // must add up to barBeats: "b4h. e4q" is 3 + 1 = 4. The lone e4q in front is an upbeat, and the
  // last bar holds only three beats, so that the two together make one bar.
  t.melody =
      "e4q | e4q b4q b4q a4q | g4q f#4q e4q d4q | e4q f#4q g4q a4q | b4h. e4q | "
      "e4q b4q b4q a4q | g4q f#4q e4q d4q | e4q f#4q g4q a4q | b4h. b4q | "
      "c5q a4q b4q c5q | d5q e5q b4q a4q | g4q e4q f#4q g4q | a4h g4q a4q | "
      "b4h c5q b4q | b4q a4q g4q f#4q | e4h g4q f#4q | e4q a4h g4e a4e | "
      "b4q c5q d5q e5q | b4q a4q g4q f#4q | e4h.";
  // One entry for each bar after the upbeat, 19 here, and none for the upbeat itself. A bare name
  // fills its bar; otherwise the number after the colon gives the beats, which must add up as
  // well: Em:1 Am:2 D:1 is 4. A melody bar added or dropped without its chord entry would shift
  // the harmony under the notes that follow.
  t.chords =
      "Em | Em:2 D:2 | C:2 D:2 | B7 | Em | Em:2 D:2 | C:2 D:2 | B7 | Am | G:2 Em:2 | Em:2 D:2 | D7 | "
      "Em:2 Am:2 | G:2 D:2 | Em:2 B7:2 | Em:1 Am:2 D:1 | G:2 C:2 | Em:2 B7:2 | Em";
  t.comp = Pizzicato;
  t.pad = SlowStrings;
  t.bass = Contrabass;
  t.drums = true;
  t.sections = {sec(Celesta, 0), sec(Clarinet, 1, Flute, Glockenspiel), sec(Oboe, 2, Clarinet, Celesta, 2)};
  t.cueBar = 2;
  // The braces fill PlaylistTrack in field order: tune, source, action. The last two are both
  // strings, so swapping them would go unnoticed by the compiler.
  return {t, "\"God Rest Ye Merry, Gentlemen\", traditional English carol (18th century)", "dress_hat, wizard"};
}

// 1 (listed, not chosen by the running order): a gentle waltz.
PlaylistTrack oTannenbaum() {
  TuneSpec t;
  t.file = "o_tannenbaum.mid";
  t.volume = 1.0;
  t.title = "O Tannenbaum";
  t.bpm = 100;
  t.barBeats = 3;
  t.style = Style::Waltz;
  // Dotted pairs fill the three beats: "g4e. g4s g4q. a4e" is 0.75 + 0.25 + 1.5 + 0.5. The closing
  // bar has two beats, leaving the third to the upbeat d4q.
  t.melody =
      "d4q | g4e. g4s g4q. a4e | b4e. b4s b4q. b4e | a4e b4e c5q f#4q | a4q g4q d5q | "
      "d5e b4e e5q. d5e | d5e c5e c5q. c5e | c5e a4e d5q. c5e | c5e b4e b4q d4q | "
      "g4e. g4s g4q. a4e | b4e. b4s b4q. b4e | a4e b4e c5q f#4q | a4q g4q";
  // Twelve bars. The last one, D7:1 G:2, is written as a full three beats although the melody
  // stops after two, so the harmony also covers the beat kept free for the upbeat.
  t.chords =
      "G | G | D7:1 Am:1 D7:1 | D7:1 G:2 | G:1 C:2 | D7 | Am:1 D7:2 | G:2 D7:1 | G | G | D7:1 Am:1 D7:1 | "
      "D7:1 G:2";
  t.comp = Piano;
  t.pad = Strings;
  t.bass = AcousticBass;
  t.drums = true;
  t.sections = {sec(MusicBox, 0), sec(Flute, 1, Clarinet), sec(Strings, 1, FrenchHorn, Glockenspiel),
                sec(Brass, 2, Trombone, Glockenspiel, 2)};
  t.cueBar = 2;
  return {t, "\"O Tannenbaum\", German folk song (melody traditional, words 1824)", "none (never chosen)"};
}

// 2: the sparkler dance. Bright brass and drums.
PlaylistTrack deckTheHalls() {
  TuneSpec t;
  t.file = "deck_the_halls.mid";
  t.volume = 1.08;
  t.title = "Deck the Halls";
  t.bpm = 138;
  t.barBeats = 4;
  t.style = Style::Pop;
  // No upbeat here, so all 16 bars are full, the last one included: g4h closes it after two
  // quarters.
  t.melody =
      "d5q. c5e b4q a4q | g4q a4q b4q g4q | a4e b4e c5e a4e b4q. a4e | g4q f#4q g4h | "
      "d5q. c5e b4q a4q | g4q a4q b4q g4q | a4e b4e c5e a4e b4q. a4e | g4q f#4q g4h | "
      "a4q. b4e c5q a4q | b4q. c5e d5q a4q | b4e c#5e d5q e5e f#5e g5q | f#5q e5q d5h | "
      "d5q. c5e b4q a4q | g4q a4q b4q g4q | e5e e5e e5e e5e d5q. c5e | b4q a4q g4h |";
  t.chords =
      "G | C:1 D:1 G:2 | Am:1 D7:1 G:1 D7:1 | G:1 D7:1 G:2 | G | C:1 D:1 G:2 | Am:1 D7:1 G:1 D7:1 | "
      "G:1 D7:1 G:2 | D7 | G:2 D:2 | A7 | D | G | C:1 D:1 G:2 | C:2 D7:2 | G:1 D7:1 G:2";
  t.comp = Piano;
  t.pad = Strings;
  t.bass = FingerBass;
  t.drums = true;
  // The last pass rises by a single semitone, from G to A flat, where the other tunes that change
  // key go up by two.
  t.sections = {sec(Trumpet, 1), sec(Piccolo, 2, Flute, Glockenspiel), sec(Brass, 2, Trombone, Glockenspiel, 1)};
  t.cueBar = 2;
  return {t, "\"Deck the Halls\", Welsh carol \"Nos Galan\" (16th century)", "bengal_dance"};
}

// 3: the opening, the tree cleared of its snow.
PlaylistTrack jingleBells() {
  TuneSpec t;
  t.file = "jingle_bells.mid";
  t.volume = 1.1;
  t.title = "Jingle Bells";
  t.bpm = 140;  // one unhurried pass: after the tree is cleared the bear only shakes his head until it ends
  t.barBeats = 4;
  t.style = Style::Pop;
  t.melody =
      // verse
      "d4q b4q a4q g4q | d4h. d4e d4e | d4q b4q a4q g4q | e4h. rq | e4q c5q b4q a4q | f#4h. rq | "
      "d5q d5q c5q a4q | b4h. rq | d4q b4q a4q g4q | d4h. d4e d4e | d4q b4q a4q g4q | e4h. e4q | "
      "e4q c5q b4q a4q | d5q d5q d5q d5q | e5q d5q c5q a4q | g4h rh | "
      // chorus
      "b4q b4q b4h | b4q b4q b4h | b4q d5q g4q. a4e | b4w | c5q c5q c5q. c5e | c5q b4q b4q b4e b4e | "
      "b4q a4q a4q b4q | a4h d5h | b4q b4q b4h | b4q b4q b4h | b4q d5q g4q. a4e | b4w | "
      "c5q c5q c5q. c5e | c5q b4q b4q b4e b4e | d5q d5q c5q a4q | g4w |";
  // The first row holds the 16 bars of the verse and the second the 16 of the chorus, in step with
  // the melody above.
  t.chords =
      "G | G | G | C | Am | D | D7 | G | G | G | G | C | Am | D7 | D7 | G | "
      "G | G | G | G | C | G | A7 | D7 | G | G | G | G | C | G | D7 | G";
  t.comp = Piano;
  t.pad = Strings;
  t.bass = AcousticBass;
  t.drums = true;
  // A single section keeps this to one pass: 32 bars of 4 beats are 128 beats, about 55 s at 140
  // bpm. A second section would play the verse and chorus again and lengthen the wait after the
  // tree is cleared.
  t.sections = {sec(Brass, 2, Clarinet, Glockenspiel)};
  t.cueBar = 10;
  return {t, "\"Jingle Bells\", James Lord Pierpont (1857)", "clear_tree"};
}

// 4: the firework dance. A festive march with timpani.
PlaylistTrack joyToTheWorld() {
  TuneSpec t;
  t.file = "joy_to_the_world.mid";
  t.volume = 1.13;
  t.title = "Joy to the World";
  t.bpm = 112;
  t.barBeats = 2;
  t.style = Style::March;
  t.melody =
      "d5q c#5e. b4s | a4q. g4e | f#4q e4q | d4q. a4e | b4q. b4e | c#5q. c#5e | d5q. d5e | "
      "d5e c#5e b4e a4e | a4e. g4s f#4e d5e | d5e c#5e b4e a4e | a4e. g4s f#4e f#4e | "
      "f#4e f#4e f#4e f#4s g4s | a4q. g4s f#4s | e4e e4e e4e e4s f#4s | g4q. f#4s e4s | "
      "d4e d5q b4e | a4e. g4s f#4e g4e | f#4q e4q | d4h";
  // Beats may be fractions. In D:1.5 A7:0.5 the A7 enters on the second half of beat two, under
  // the two sixteenths g4s f#4s that lead into the next bar.
  t.chords =
      "D | D:1 A7:1 | D:1 A7:1 | D | G | A | D | D:1 A:1 | D | D:1 A:1 | D | D | D:1.5 A7:0.5 | A7 | A7 | "
      "D:1 G:1 | D:1 A7:1 | D:1 A7:1 | D";
  t.comp = Brass;
  t.pad = Strings;
  t.bass = Tuba;
  t.timpani = true;
  t.drums = true;
  // A bar has only two beats in this tune, so four bars of introduction are 8 beats, about 4.3 s
  // at 112 bpm, as long as two bars of a four-beat tune.
  t.introBars = 4;
  t.sections = {sec(Trumpet, 1), sec(Flute, 1, Clarinet, Glockenspiel), sec(Brass, 2, FrenchHorn),
                sec(Trumpet, 2, Brass, Glockenspiel, 2)};
  t.cueBar = 4;
  return {t, "\"Joy to the World\", tune \"Antioch\", Lowell Mason (1839)", "firework_dance"};
}

// 5: the lights switched on, danced to and switched off. Bells and chimes.
PlaylistTrack dingDongMerrily() {
  TuneSpec t;
  t.file = "ding_dong_merrily.mid";
  t.volume = 1.15;
  t.title = "Ding Dong Merrily on High";
  t.bpm = 120;
  t.barBeats = 4;
  t.style = Style::Pop;
  t.melody =
      "g4q g4q a4e g4e f#4e e4e | d4h. d4q | e4q g4q g4q f#4q | g4h g4h | "
      "g4q g4q a4e g4e f#4e e4e | d4h. d4q | e4q g4q g4q f#4q | g4h. rq | "
      "d5q. c5e b4e c5e d5e b4e | c5q. b4e a4e b4e c5e a4e | b4q. a4e g4e a4e b4e g4e | a4q. g4e f#4e g4e a4e f#4e | "
      "g4h. d4q | e4q g4q g4q f#4q | g4w |";
  // Fifteen bars, not sixteen: the closing g4w is a bar of its own with one plain G under it, and
  // nothing is added to even out the count.
  t.chords =
      "G:2 D:2 | G | C:1 G:1 Em:1 D:1 | G | G:2 D:2 | G | C:1 G:1 Em:1 D:1 | G | G | C | G | D | G:3 D:1 | "
      "C:1 Em:1 G:1 D:1 | G";
  t.comp = Piano;
  t.pad = Strings;
  t.bass = AcousticBass;
  t.drums = true;
  t.sections = {sec(Glockenspiel, 1), sec(Trumpet, 1, FrenchHorn, Glockenspiel),
                sec(TubularBells, 2, Brass, Glockenspiel, 2)};
  t.cueBar = 2;
  return {t, "\"Ding Dong Merrily on High\", dance tune \"Branle de l'Official\" (1588)",
          "lights_on_off, lights_dance"};
}

// 6 (listed, not chosen): a brisk waltz.
PlaylistTrack weWishYou() {
  TuneSpec t;
  t.file = "we_wish_you.mid";
  t.volume = 0.93;
  t.title = "We Wish You a Merry Christmas";
  t.bpm = 150;
  t.barBeats = 3;
  t.style = Style::Waltz;
  // The upbeat d4q and the two-beat last bar g4h add up to one bar of three.
  t.melody =
      "d4q | g4q g4e a4e g4e f#4e | e4q c4q e4q | a4q a4e b4e a4e g4e | f#4q d4q d4q | b4q b4e c5e b4e a4e | "
      "g4q e4q d4e d4e | e4q a4q f#4q | g4h d4q | g4q g4q g4q | f#4h f#4q | g4q f#4q e4q | d4h a4q | "
      "b4q a4q g4q | d5q d4q d4e d4e | e4q a4q f#4q | g4h";
  t.chords = "G | C | A7 | D | B7 | Em | C:1 D7:2 | G | G | D | Em:1 D:1 A7:1 | D | G | D7 | C:1 D7:2 | G";
  t.comp = Pizzicato;
  t.pad = Strings;
  t.bass = AcousticBass;
  t.drums = true;
  // The accordion pass has a sparkle voice but no harmony, so -1 has to stand in the harmony's
  // place; without it the glockenspiel would become the harmony.
  t.sections = {sec(MusicBox, 0), sec(Flute, 1, Clarinet), sec(Accordion, 1, -1, Glockenspiel),
                sec(Brass, 2, Trombone, Glockenspiel), sec(Strings, 2, FrenchHorn, Glockenspiel, 2)};
  t.cueBar = 2;
  return {t, "\"We Wish You a Merry Christmas\", traditional English (West Country)", "none (never chosen)"};
}

// 7: the harp, played at random later in the show.
PlaylistTrack greensleeves() {
  TuneSpec t;
  t.file = "greensleeves.mid";
  t.volume = 1.19;
  t.title = "Greensleeves";
  t.bpm = 96;
  t.barBeats = 3;
  // The denominator is given as a power of two, as a MIDI time signature stores it: 3 means
  // eighths. Beats are still counted in quarters, so barBeats 3 is six eighths, and the meter is
  // 6/8.
  t.meterDenominatorPower = 3;
  t.style = Style::Harp;
  // The upbeat is an eighth, so the last bar, "a4q. a4q", is 2.5 beats long and 2.5 + 0.5 = 3. The
  // eighth bar is a full "a4q. a4q." because the second half starts on the beat, with no upbeat of
  // its own.
  t.melody =
      "a4e | c5q d5e e5e. f5s e5e | d5q b4e g4e. a4s b4e | c5q a4e a4e. g#4s a4e | b4q g#4e e4q a4e | "
      "c5q d5e e5e. f5s e5e | d5q b4e g4e. a4s b4e | c5e. b4s a4e g#4e. f#4s g#4e | a4q. a4q. | "
      "g5q. g5e. f#5s e5e | d5q b4e g4e. a4s b4e | c5q a4e a4e. g#4s a4e | b4q g#4e e4q. | "
      "g5q. g5e. f#5s e5e | d5q b4e g4e. a4s b4e | c5e. b4s a4e g#4e. f#4s g#4e | a4q. a4q";
  // Am:1.5 E:1.5 changes chord in the middle of the bar, on the second of the two dotted quarters
  // that a 6/8 bar is felt in.
  t.chords = "Am | G | Am | E | Am | G | Am:1.5 E:1.5 | Am | C | G | Am | E | C | G | Am:1.5 E:1.5 | Am";
  t.comp = Harp;
  t.pad = SlowStrings;
  t.bass = Harp;
  t.sections = {sec(Flute, 0), sec(Harp, 0, -1, -1, 0), sec(Violin, 1, Flute)};
  t.cueBar = 2;
  return {t, "\"Greensleeves\" (\"What Child Is This\"), English ballad (16th century)", "play_harp"};
}

// 8: the harp the bear plays in step with the music. Harp alone over soft strings, short enough that the bear's
// preparation before the music (the first 0.15 of "play_harp", which lasts this track / 0.8) stays brief: the
// opening lines and the closing "sleep in heavenly peace", one bar of arpeggios before them.
PlaylistTrack silentNight() {
  TuneSpec t;
  t.file = "silent_night_harp.mid";
  t.volume = 1.19;
  t.title = "Silent Night";
  t.bpm = 112;
  t.barBeats = 3;
  t.style = Style::Harp;
  t.melody = "g5q. a5e g5q | e5h. | g5q. a5e g5q | e5h. | c6q g5q e5q | g5q. f5e d5q | c5h. | c5h. |";
  t.chords = "C | C | C | C | C | G7 | C | C";
  t.comp = Harp;
  t.pad = SlowStrings;
  t.bass = Harp;
  t.sections = {sec(Harp, 0)};
  // With one bar before and one after, the eight bars become ten: 30 beats, about 16 s at 112 bpm.
  // Divided by 0.8 that makes a "play_harp" of about 20 s, whose first 0.15 is 3 s of preparation.
  // BearModel.cpp takes the length from kHarpTrackSeconds, so a change of tempo or bar count here
  // has to agree with that constant.
  t.introBars = 1;
  t.outroBars = 1;
  t.cueBar = 0;
  return {t, "\"Stille Nacht\", Franz Xaver Gruber (1818)", "play_harp (the harp with music)"};
}

// 9 (listed, not chosen): a brass-band march.
PlaylistTrack goodKingWenceslas() {
  TuneSpec t;
  t.file = "good_king_wenceslas.mid";
  t.volume = 1.24;
  t.title = "Good King Wenceslas";
  t.bpm = 116;
  t.barBeats = 4;
  t.style = Style::March;
  // Seventeen bars: the final g4w stands alone after four lines of four.
  t.melody =
      "g4q g4q g4q a4q | g4q g4q d4h | e4q d4q e4q f#4q | g4h g4h | "
      "g4q g4q g4q a4q | g4q g4q d4h | e4q d4q e4q f#4q | g4h g4h | "
      "d5q c5q b4q a4q | b4q a4q g4h | e4q d4q e4q f#4q | g4h g4h | "
      "d4q d4q e4q f#4q | g4q g4q a4h | d5q c5q b4q a4q | g4h c5h | g4w |";
  t.chords =
      "G | G:2 D:2 | C:1 G:1 C:1 D:1 | G | G | G:2 D:2 | C:1 G:1 C:1 D:1 | G | G:1 Am:1 G:1 D:1 | G:1 D:1 G:2 | "
      "C:1 G:1 C:1 D:1 | G | G:1 Bm:1 C:1 D:1 | Em:1 G:1 D:2 | G:1 Am:1 G:1 D:1 | G:2 C:2 | G";
  t.comp = Brass;
  // No pad is named for this tune, so the field keeps TuneSpec's own value, unlike korobeiniki,
  // which sets it to -1 outright.
  t.bass = Tuba;
  t.timpani = true;
  t.drums = true;
  t.sections = {sec(FrenchHorn, 1), sec(Trumpet, 1, Trombone), sec(Brass, 2, FrenchHorn, Glockenspiel, 2)};
  t.cueBar = 2;
  return {t, "\"Good King Wenceslas\", tune \"Tempus adest floridum\", Piae Cantiones (1582)", "none (never chosen)"};
}

// 10: the sit dance. A Russian folk dance that speeds up with every round.
PlaylistTrack korobeiniki() {
  TuneSpec t;
  t.file = "korobeiniki.mid";
  t.volume = 1.19;
  t.title = "Korobeiniki";
  t.bpm = 112;
  t.barBeats = 4;
  t.style = Style::Polka;
  // The fifth bar opens with an eighth rest, which must stay for the bar to reach its four beats:
  // 0.5 + 1 + 0.5 + 1 + 0.5 + 0.5.
  t.melody =
      "e5q b4e c5e d5q c5e b4e | a4q a4e c5e e5q d5e c5e | b4q. c5e d5q e5q | c5q a4q a4h | "
      "re d5q f5e a5q g5e f5e | e5q. c5e e5q d5e c5e | b4q b4e c5e d5q e5q | c5q a4q a4h |";
  t.chords = "Am:2 E:2 | Am | E7 | Am | Dm | C | E7 | Am";
  t.comp = Pizzicato;
  t.pad = -1;
  t.bass = AcousticBass;
  t.drums = true;
  // Each round names its own tempo. The eight bars are 32 beats, so a round shrinks from about 17
  // s at 112 bpm to about 10.5 s at 182, and the six together last some 82 s. The first value
  // repeats t.bpm, so change both together.
  t.sections = {sec(Accordion, 1, -1, -1, 0, 112),
                sec(Clarinet, 1, Accordion, -1, 0, 124),
                sec(Banjo, 1, Accordion, -1, 0, 136),
                sec(Violin, 2, Accordion, -1, 0, 150),
                sec(Accordion, 2, Clarinet, Piccolo, 0, 166),
                sec(Violin, 2, Accordion, Piccolo, 0, 182)};
  t.cueBar = 2;
  return {t, "\"Korobeiniki\", Russian folk song (words Nekrasov 1861)", "sit_dance"};
}

// 11: the rocket, the albatross, the explosion and the fireworks. A grand hymn that rises a tone for the finale.
PlaylistTrack harkTheHerald() {
  TuneSpec t;
  t.file = "hark_the_herald.mid";
  t.volume = 1.03;
  t.title = "Hark! The Herald Angels Sing";
  // The tempo is tied to the action: 20 bars of 4 beats last 40 s at 120 bpm, so the full first
  // pass is still playing 30 s in. At 160 bpm the same 80 beats would take just 30 s, and the
  // gentler second pass could start under the fireworks.
  t.bpm = 120;
  t.barBeats = 4;
  t.style = Style::Hymn;
  t.melody =
      "d4q g4q g4q. f#4e | g4q b4q b4q a4q | d5q d5q d5q. c5e | b4q a4q b4h | "
      "d4q g4q g4q. f#4e | g4q b4q b4q a4q | d5q a4q a4q. g4e | f#4q e4q d4h | "
      "d5q d5q d5q g4q | c5q b4q b4q a4q | d5q d5q d5q g4q | c5q b4q b4q a4q | "
      "e5q e5q e5q d5q | c5q b4q c5h | a4q b4e c5e d5q. g4e | g4q a4q b4h | "
      "e5q. e5e e5q d5q | c5q b4q c5h | a4q b4e c5e d5q. g4e | g4q a4q g4h |";
  t.chords =
      "G:3 D:1 | G:1 Em:1 D:2 | G:2 D7:2 | G:1 D:1 G:2 | G:3 D:1 | G:1 Em:1 D:2 | D:2 A7:2 | D:1 A7:1 D:2 | "
      "G | C:1 G:1 D7:2 | G | C:1 G:1 D7:2 | C:2 Am:1 D:1 | Am:1 G:1 C:2 | D7:2 G:2 | C:1 D7:1 G:2 | "
      "C:2 Am:1 D:1 | Am:1 G:1 C:2 | D7:2 G:2 | C:1 D7:1 G:2";
  t.comp = Strings;
  t.pad = Choir;
  t.bass = Tuba;
  t.timpani = true;
  t.drums = true;
  // The first pass is already full: the burst and the fireworks fall some 15 to 30 s into the track. The second
  // pass is gentler while the bear rubs his eyes and dances; the last rises a tone.
  t.sections = {sec(Brass, 2, Trumpet, Glockenspiel), sec(FrenchHorn, 1, Trombone),
                sec(Trumpet, 2, Brass, TubularBells, 2)};
  t.cueBar = 2;
  return {t, "\"Hark! The Herald Angels Sing\", Felix Mendelssohn (1840)", "start_wait_rocket (the rocket sequence)"};
}

// 12: the champagne. The Viennese waltz of every New Year.
PlaylistTrack blueDanube() {
  TuneSpec t;
  t.file = "blue_danube.mid";
  t.volume = 0.83;
  t.title = "The Blue Danube";
  // The tempo counts quarters, not bars: a bar of three lasts about 1.07 s and the 32 bars about
  // 34 s.
  t.bpm = 168;
  t.barBeats = 3;
  t.style = Style::Waltz;
  // The quarter rests are part of the tune: each answering pair, such as "rq a5q a5q", falls on
  // beats two and three, and dropping the rest would pull it onto the downbeat.
  t.melody =
      "d4q d4q f#4q | a4h. | rq a5q a5q | rq f#5q f#5q | d4q d4q f#4q | a4h. | rq a5q a5q | rq g5q g5q | "
      "c#4q c#4q e4q | b4h. | rq b5q b5q | rq g5q g5q | c#4q c#4q e4q | b4h. | rq b5q b5q | rq f#5q f#5q | "
      "d4q d4q f#4q | a4q d5h | rq d6q d6q | rq a5q a5q | d4q d4q f#4q | a4q d5h | rq d6q d6q | rq b5q b5q | "
      "e4q e4q g4q | b4h. | rq b4q b4q | rq g#4q a4q | f#5h. | d5h a4q | a4q e5q c#5q | d5h. |";
  t.chords =
      "D | D | D | D | D | D | A7 | A7 | A7 | A7 | A7 | A7 | A7 | A7 | A7 | D | D | D | D | D | D | D | G | G | "
      "Em | G | E7 | E7:2 A7:1 | D | D | A7 | D";
  t.comp = Pizzicato;
  t.pad = FrenchHorn;
  t.bass = Contrabass;
  t.drums = true;
  t.introBars = 4;
  t.sections = {sec(Strings, 1), sec(Flute, 1, Clarinet, Glockenspiel), sec(Strings, 2, FrenchHorn, Glockenspiel)};
  t.cueBar = 4;
  return {t, "\"An der schönen blauen Donau\", Johann Strauss II (1866)", "open_champagne"};
}

}  // namespace

// A track's place in this list is its playlist number, the one given in the comment above each
// function. The tunes that are never chosen have to stay, since removing one would renumber all
// those after it; a new tune belongs at the end for the same reason.
std::vector<PlaylistTrack> playlistTracks() {
  return {godRestYe(),       oTannenbaum(),   deckTheHalls(), jingleBells(), joyToTheWorld(),
          dingDongMerrily(), weWishYou(),     greensleeves(), silentNight(), goodKingWenceslas(),
          korobeiniki(),     harkTheHerald(), blueDanube()};
}

}  // namespace floeplay::mediagen
