-- Core tables: the catalogue edition row and the grid column settings.
--
-- Conventions of every schema file:
--   ids and codes INTEGER, prices REAL, counts INTEGER held to the 16-bit range by CHECKs,
--   dates TEXT "yyyy-mm-dd", date-times TEXT "yyyy-mm-dd hh:mm:ss".
--   Names that users type and search for compare without regard to case (COLLATE NOCASE),
--   as the program has always matched them.
--   Shipped rows use ids and codes below 100000; users get 100001 and up.

-- The login refuses a data file without the row whose db_catalog is 'CN'.
CREATE TABLE tAppInfo (
    db_catalog TEXT NOT NULL
);

INSERT INTO tAppInfo (db_catalog) VALUES ('CN');

-- One row per grid column of a list. The program reads whole rows by position, so the column
-- order below is part of the format. col_data_field is the row's key within its group: the
-- column-settings editor updates rows by group and field. col_idx is kept 0..n-1 by the editor,
-- which renumbers a group one row at a time, so it carries no unique index.
CREATE TABLE tColumnSettings (
    group_id             INTEGER NOT NULL,
    col_idx              INTEGER NOT NULL,
    col_data_field       TEXT    NOT NULL COLLATE NOCASE,
    col_caption          TEXT    NOT NULL DEFAULT '',
    col_alignment        INTEGER NOT NULL DEFAULT 0,   -- 0 left, 1 right, 2 centre
    col_header_alignment INTEGER NOT NULL DEFAULT 0,
    col_fetch_style      INTEGER NOT NULL DEFAULT 0,   -- the list styles single cells itself
    col_number_format    TEXT    NOT NULL DEFAULT '',  -- 'Standard', 'CheckBox' or ''
    col_visible          INTEGER NOT NULL DEFAULT 1,
    col_width            INTEGER NOT NULL DEFAULT 1000, -- twips
    col_data_type        TEXT    NOT NULL DEFAULT '',  -- 'price' or 'count': offered in searches
    col_order_by         INTEGER NOT NULL DEFAULT 0,   -- 1: offered as a sort column
    col_locked           INTEGER NOT NULL DEFAULT 1,   -- 0 only where an editable grid takes input
    PRIMARY KEY (group_id, col_data_field)
);
