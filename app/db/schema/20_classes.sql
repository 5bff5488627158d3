-- The seven class tables share one row layout: two trees (stamp and contact classes), the order
-- classes, and four flat reference lists. Codes carry no hierarchy (a move keeps the code);
-- parent_class_code is 0 at the top and no row has code 0. Writers keep has_children equal to
-- the number of direct children, class_level at the parent's level + 1 (1 at the top) and
-- important at 1..n without gaps among siblings (a flat list counts as one set of siblings).
--
-- parent_class_code carries no foreign key: 0 names the tree's root, which is no row, and a
-- subtree is deleted by its code list in one statement.
--
-- Rows added with only class_code, class_name and important take the defaults below, which make
-- them top-level rows without children: the reference-list editor and the imports rely on that.
--
-- Stamps refer to units, types and currencies, and theme links to themes, without foreign keys:
-- a reference row may be deleted while stamps still name it, and the stamps keep the code.

CREATE TABLE tStampClass (
    class_code        INTEGER PRIMARY KEY CHECK (class_code > 0 AND class_code <> 100000),
    class_name        TEXT    NOT NULL COLLATE NOCASE,
    parent_class_code INTEGER NOT NULL DEFAULT 0,
    has_children      INTEGER NOT NULL DEFAULT 0,
    class_level       INTEGER NOT NULL DEFAULT 1,
    important         INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX ixStampClassParent ON tStampClass (parent_class_code, important);

CREATE TABLE tContactClass (
    class_code        INTEGER PRIMARY KEY CHECK (class_code > 0 AND class_code <> 100000),
    class_name        TEXT    NOT NULL COLLATE NOCASE,
    parent_class_code INTEGER NOT NULL DEFAULT 0,
    has_children      INTEGER NOT NULL DEFAULT 0,
    class_level       INTEGER NOT NULL DEFAULT 1,
    important         INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX ixContactClassParent ON tContactClass (parent_class_code, important);

-- Read only by the program; its codes are the order classes 1010 and 2010.
CREATE TABLE tOrderClass (
    class_code        INTEGER PRIMARY KEY CHECK (class_code > 0 AND class_code <> 100000),
    class_name        TEXT    NOT NULL COLLATE NOCASE,
    parent_class_code INTEGER NOT NULL DEFAULT 0,
    has_children      INTEGER NOT NULL DEFAULT 0,
    class_level       INTEGER NOT NULL DEFAULT 1,
    important         INTEGER NOT NULL DEFAULT 1
);

-- Quantity units.
CREATE TABLE tUnitClass (
    class_code        INTEGER PRIMARY KEY CHECK (class_code > 0 AND class_code <> 100000),
    class_name        TEXT    NOT NULL COLLATE NOCASE,
    parent_class_code INTEGER NOT NULL DEFAULT 0,
    has_children      INTEGER NOT NULL DEFAULT 0,
    class_level       INTEGER NOT NULL DEFAULT 1,
    important         INTEGER NOT NULL DEFAULT 1
);

-- Stamp types.
CREATE TABLE tTypeClass (
    class_code        INTEGER PRIMARY KEY CHECK (class_code > 0 AND class_code <> 100000),
    class_name        TEXT    NOT NULL COLLATE NOCASE,
    parent_class_code INTEGER NOT NULL DEFAULT 0,
    has_children      INTEGER NOT NULL DEFAULT 0,
    class_level       INTEGER NOT NULL DEFAULT 1,
    important         INTEGER NOT NULL DEFAULT 1
);

-- Themes.
CREATE TABLE tTheme (
    class_code        INTEGER PRIMARY KEY CHECK (class_code > 0 AND class_code <> 100000),
    class_name        TEXT    NOT NULL COLLATE NOCASE,
    parent_class_code INTEGER NOT NULL DEFAULT 0,
    has_children      INTEGER NOT NULL DEFAULT 0,
    class_level       INTEGER NOT NULL DEFAULT 1,
    important         INTEGER NOT NULL DEFAULT 1
);

-- Currencies of face values.
CREATE TABLE tMoneyClass (
    class_code        INTEGER PRIMARY KEY CHECK (class_code > 0 AND class_code <> 100000),
    class_name        TEXT    NOT NULL COLLATE NOCASE,
    parent_class_code INTEGER NOT NULL DEFAULT 0,
    has_children      INTEGER NOT NULL DEFAULT 0,
    class_level       INTEGER NOT NULL DEFAULT 1,
    important         INTEGER NOT NULL DEFAULT 1
);
