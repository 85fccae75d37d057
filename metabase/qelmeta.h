/*
 * qelmeta.h - the clip metadata store (the metabase) of qel.dll.
 *
 * A metabase is one SQLite file holding one table of tags per described
 * item: a clip, or a game with its "GameInfo" table, its "Hold" table and
 * one "Play%i" table per play. A table's name is the clip, "?", a sub-name,
 * "$" and a suffix (a GUID text, or empty). A clip name holding ":" is
 * stored escaped (":" as "%3A", "\" as "%5C").
 *
 * Every tag table has the columns MetaDataTag char(512), sValue char(512),
 * iValue integer and Type integer (1 string tag, 2 integer tag). Rows are
 * read in the byte order of their tag names; a tag's index is its position
 * in that order.
 *
 * One file is open at a time. The default file is "metabase.db" in the
 * configuration folder; games live in dated files "<game>_YYYYMMDD.db" in
 * the media folder (value "Dir" of "QEL\Internal1", else "QEL\Internal0").
 *
 * Buffers: every text buffer these functions write into holds 260 bytes
 * (259 characters and a zero) unless stated; a name or path that would not
 * fit is refused, never cut. Errors of the engine never leave these
 * functions: they answer their failure value instead.
 */
#ifndef QELMETA_H
#define QELMETA_H

#include "qel.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QEL_MB_PATH_LEN 260     /* path, name, tag and value buffers */
#define QEL_MB_LIST_LEN 1040    /* list buffer of qelMetaBaseGetAllTags */

/* ------------------------------------------------------------------------
 * Files
 * ---------------------------------------------------------------------- */

/* Opens a metabase. path (260 bytes, in/out): empty for the default file
 * (created when missing), a full path, or a name that is looked for in the
 * media folder (".db" added when missing; else the first "*.db" file whose
 * name contains it). The resolved path is written back. 1 open afterwards;
 * 0 the path does not resolve or does not open (a text under 11 characters
 * never resolves); -1 for a null path. */
QELAPI int32_t qelMetaBaseOpen(char *path);

/* Deletes any file at path and makes a new, empty metabase there, which is
 * then the open one. 1 open afterwards, else 0. */
QELAPI int32_t qelMetaBaseCreate(const char *path);

/* Stops the metabase's worker threads and closes the open file. 0. */
QELAPI int32_t qelMetaBaseClose(void);

/* Copies the open file's path into path (260 bytes). 1, or 0 when no
 * metabase is open. */
QELAPI int32_t qelMetaBaseGetName(char *path);

/* ------------------------------------------------------------------------
 * Tables
 * ---------------------------------------------------------------------- */

/* Adds the table name "?" subName "$" [GUID text unless noGuid is 1]. With
 * no metabase open, first opens name's file in the media folder. With
 * defaultTags 1 the table gets the "Creation" tag and the general default
 * set. The full table name is written back into name (260 bytes) only when
 * the table is created and defaultTags is not 1: an answer of 0 (the table
 * is there already) leaves name as it was, and the caller composes the
 * table name itself.
 * 1 created; 0 already there, too long or the create failed; -1 no
 * metabase could be opened or name is empty. */
QELAPI int32_t qelMetaBaseFileAdd(char *name, const char *subName, int32_t defaultTags, int32_t noGuid);

/* Renames the first table (in name order) whose name contains search to
 * newName "?" <its sub-name> "$" search. 1 when the new table exists
 * afterwards, else 0. */
QELAPI int32_t qelMetaBaseFileRename(const char *search, const char *newName);

/* Drops the table clip "?" subName "$" suffix. -1 no metabase, no such
 * table or the drop failed; else the connection's changed-row count. */
QELAPI int32_t qelMetaBaseFileRemove(const char *clip, const char *subName, const char *suffix);

/* Counts tables. With an empty name and fileMode set: the "*.db" files of
 * the media folder. Otherwise the tables of the open file (with no file
 * open, name's file in the media folder is opened) that contain suffix
 * (when given), or else pass the given tests: name contained, subName
 * contained, filter matched (all of them with all set, any one otherwise).
 * filter: items "TAG=value" separated by ","; an integer tag matches its
 * value, a string tag when it contains the value. -1 when no metabase, or
 * when name is given and is not the open file's bare name. */
QELAPI int32_t qelMetaBaseFileCount(const char *name, const char *subName, const char *suffix,
                                    const char *filter, int32_t all, int32_t fileMode);

/* Finds the first table from position index (name order, from 0) that
 * passes the tests of qelMetaBaseFileCount (a string tag of the filter
 * matches when it begins with the value) and splits its name into name,
 * subName and suffix (the suffix with its "$"; each 260 bytes, in/out).
 * The answer is its position plus one; index itself when index equals the
 * number of tables; -1 when none passes or no metabase. With an empty name
 * and fileMode set: the file name at position index of the media folder's
 * "*.db" files goes into name, and the answer is the number of files. */
QELAPI int32_t qelMetaBaseFileName(int32_t index, char *name, char *subName, char *suffix,
                                   const char *filter, int32_t all, int32_t fileMode);

/* ------------------------------------------------------------------------
 * Tags
 * ---------------------------------------------------------------------- */

/* Index of the first row whose tag is exactly tag; -1 when absent, no
 * table or no metabase. */
QELAPI int32_t qelMetaBaseTagIndex(const char *table, const char *tag);

/* Reads one row: by name (index -1, tag is the name) or by index (the row's
 * tag name is copied into tag). *type receives the type; a string row
 * copies its value into value and its decimal reading into *intValue, any
 * other row its integer into *intValue. tag and value hold 260 bytes.
 * 1 found; 0 not found, no table or no metabase (outputs untouched). */
QELAPI int32_t qelMetaBaseGetTag(const char *table, int32_t index, char *tag, char *value,
                                 int32_t *intValue, int32_t *type);

/* Updates every row of tag, or inserts one, in its own transaction. A
 * "_TIMECODE_START" of a game's first play is copied to "START_TIME" of the
 * game's "GameInfo" table; of a later play it asks for the export of the
 * play before. 0 written; -1 no table or no metabase. */
QELAPI int32_t qelMetaBaseSetTag(const char *table, const char *tag, const char *value,
                                 int32_t intValue, int32_t type);

/* Lists every row as "TAG=value", rows separated by "$", into list
 * (QEL_MB_LIST_LEN bytes; rows that do not fit whole are left out). The
 * number of rows; 0 when none, no table or no metabase. */
QELAPI int32_t qelMetaBaseGetAllTags(const char *table, char *list);

/* ------------------------------------------------------------------------
 * Default tag sets
 * ---------------------------------------------------------------------- */

/* Adds the general clip set (146 rows) to table in one transaction, and
 * turns clip (in/out) back from its escaped form. 0, or -1 when no metabase
 * is open or the table does not exist. */
QELAPI int32_t qelMetaBaseDefaultTags(const char *table, char *clip);

/* Adds the game set (30 rows) when the table name contains "GameInfo",
 * else the play set (37 rows). 0, or -1 as above. */
QELAPI int32_t qelMetaBaseZEMTags(const char *table);

/* ------------------------------------------------------------------------
 * Record interface
 * ---------------------------------------------------------------------- */

/* Serves one GetValue or SetValue record with a metabase value code
 * (157-172) in dwCmdAlt; the request text runs from offset 76, the second
 * text from szFileName. The answer is written into the record; the result
 * is per code, -1 for a code or command not served. */
QELAPI int32_t qelMetaBaseCmd(Orvex *record);

/* The request text of qelMetaBaseCmd. The parsing edits the text in the
 * record itself.
 *
 *   clip?sub$suffix,tag=value!filter    question-mark form
 *   clip:sub$suffix,tag=value!filter    the same: the ":" becomes "?"
 *   sub   with szFileName clip$table    two-text form
 *
 * - "!filter": everything from the first "!" on is cut off the text; what
 *   follows that "!" is the filter of gsMBFileCount and gsMBFileName.
 * - The separator is the first "?", or the first ":" when it stands before
 *   any "?". A ":" after the "?" is data (a time in a value) and stays.
 *   Spaces before the separator become "_" (at most 99).
 * - clip runs up to the separator; sub from there to the first "$" or the
 *   end; suffix follows that "$". From the suffix's first "," on comes the
 *   tag, and from the tag's first "=" on the value. Any part may be empty:
 *   Game1?Play3$,PLAY_TYPE=Run is clip Game1, sub Play3, an empty suffix,
 *   tag PLAY_TYPE and value Run.
 * - Without a separator, gsMBTag first turns every space of the text into
 *   "_". A text that then holds "$" is all clip. Any other text is the
 *   two-text form: the text is the sub-name and the clip comes from
 *   szFileName, up to its first "$"; what follows that "$" is the table
 *   name as given. File names and paths for gsMBOpen and gsMBCreate travel
 *   this way.
 * - Except for gsMBOpen and gsMBCreate, a clip has ":" and "\" escaped as
 *   "%3A" and "%5C"; a clip holding "_" then loses a trailing date (the last
 *   9 characters when the last 8 are digits) and its spaces become "_".
 * - The table name is clip "?" sub "$" suffix when the clip is not empty
 *   and the sub-name or the suffix is not.
 * - Parts hold at most 259 characters, the filter and the table name 519;
 *   a longer one fails the request with -1 (logged). */

/* ------------------------------------------------------------------------
 * Replay marks, picture icons, the XML report
 * ---------------------------------------------------------------------- */

/* Marks a replay at frame in the play table (full table name). tag (a
 * buffer of 260 bytes) holds "REPLAY" or "REPLAY%i" and receives the name
 * given to the mark: the next free number once the play has marks. Writes
 * the integer rows tag = frame and tag"_REVIEWED" = 0 and queues the
 * picture icon for the replay-mark thread. value is not used. The frame,
 * or -1 (no metabase could be opened, no such table). */
QELAPI int32_t qelMetaBaseSetReplayMark(const char *table, char *tag, const char *value, int32_t frame);

/* The picture icon of the mark at *frame: piconPath (260 bytes) receives
 * its path, or the error text when the record file cannot be found. The
 * play's number of marks once the icon exists, 0 while it is pending, -1
 * on failure. tag is not used. */
QELAPI int32_t qelMetaBaseGetReplayMark(const char *table, const char *tag, char *piconPath, int32_t *frame);

/* Deletes every picture icon ("*.picon.jpg") beside the current record
 * file. 0. */
QELAPI int32_t qelMetaBaseDeletePicons(void);

/* Copies the picture icon file into the picture-icon database (database,
 * or "picons.db" beside the icon when null or empty), in the row of the
 * table named table whose PiconTag is the icon's path. 1 when a row was
 * written, else 0. */
QELAPI int32_t qelMetaBaseSavePicon(const char *database, const char *table, const char *piconPath);

/* Writes "report.xml" of the game (game, 260 bytes, empty for the open
 * metabase's own name) into the folder "Path" under
 * "QEL\NetServer\HttpDirs" (else C:\Share\inetpub\): the GameInfo table
 * and every play in the order the tables were made, and the review total;
 * on the way exports the plays of the mode (1 all, 2 reviewed, 3 fouls,
 * 4 significant; others none). game receives the report's path. 1; -1 when
 * the metabase failed while the tables were read. */
QELAPI int32_t qelOutputReport(char *game, int32_t mode);

#ifdef __cplusplus
}
#endif

#endif /* QELMETA_H */
