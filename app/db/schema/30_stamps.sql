-- Stamps, quotation sets, market prices and theme links.

-- Quotation sets. At most one is current (active_status 1); the set-current command clears the
-- old flag before it sets the new one, so the unique index below never stands in its way.
-- quotation_date is free text as typed and lists sort it as text.
CREATE TABLE tQuotation (
    quotation_id   INTEGER PRIMARY KEY CHECK (quotation_id > 0 AND quotation_id <> 100000),
    quotation_date TEXT    NOT NULL DEFAULT '',
    active_status  INTEGER NOT NULL DEFAULT 0 CHECK (active_status IN (0, 1)),
    remark         TEXT             DEFAULT '' COLLATE NOCASE
);
CREATE UNIQUE INDEX ixQuotationCurrent ON tQuotation (active_status) WHERE active_status = 1;

-- The catalogue and the collector's holdings. The class and the three reference codes are never
-- Null: the stamp pane reads them, the face value and the counts without a Null test. A class
-- deleted with its subtree takes its stamps along (the class delete refuses first when any of
-- them was traded; order lines then block the cascade).
CREATE TABLE tStamp (
    stamp_id                 INTEGER PRIMARY KEY CHECK (stamp_id > 0 AND stamp_id <> 100000),
    stamp_class_code         INTEGER NOT NULL
                                 REFERENCES tStampClass (class_code) ON DELETE CASCADE,
    stamp_code               TEXT             DEFAULT '' COLLATE NOCASE,
    stamp_name               TEXT             DEFAULT '' COLLATE NOCASE,
    publish_date             TEXT             DEFAULT '', -- 'yyyy', 'yyyy-mm', 'yyyy-mm-dd' or ''
    unit_code                INTEGER NOT NULL,
    type_code                INTEGER NOT NULL,
    value_money_code         INTEGER NOT NULL,
    price_ori                REAL    NOT NULL DEFAULT 0,  -- face value
    remark                   TEXT             DEFAULT '' COLLATE NOCASE,
    memo                     TEXT             DEFAULT '' COLLATE NOCASE,
    has_scattered            INTEGER NOT NULL DEFAULT 0
                                 CHECK (has_scattered BETWEEN -32768 AND 32767),
    count_new                INTEGER NOT NULL DEFAULT 0 CHECK (count_new BETWEEN -32768 AND 32767),
    count_cancel             INTEGER NOT NULL DEFAULT 0 CHECK (count_cancel BETWEEN -32768 AND 32767),
    count_new_init           INTEGER NOT NULL DEFAULT 0
                                 CHECK (count_new_init BETWEEN -32768 AND 32767),
    count_cancel_init        INTEGER NOT NULL DEFAULT 0
                                 CHECK (count_cancel_init BETWEEN -32768 AND 32767),
    pic                      BLOB,                        -- the picture file's bytes, Null for none
    pic_ext                  TEXT             DEFAULT '', -- three letters exactly when pic is set
    created_by               TEXT,
    created_date_time        TEXT,
    last_updated_by          TEXT,
    last_updated_date_time   TEXT,
    created_by_function      TEXT,
    last_updated_by_function TEXT
);
-- A class or type lists its stamps in code order (the usual ordering) straight from its index,
-- without walking every stamp in code order or sorting the class's rows.
CREATE INDEX ixStampClass ON tStamp (stamp_class_code, stamp_code);
CREATE INDEX ixStampCode ON tStamp (stamp_code);
CREATE INDEX ixStampName ON tStamp (stamp_name);
CREATE INDEX ixStampType ON tStamp (type_code, stamp_code);
CREATE INDEX ixStampPublishDate ON tStamp (publish_date);
-- A unit or currency may be deleted only while no stamp names it: the check finds the first such
-- stamp through these instead of reading every stamp.
CREATE INDEX ixStampUnit ON tStamp (unit_code);
CREATE INDEX ixStampMoney ON tStamp (value_money_code);

-- One price row per stamp and set. The program never deletes these rows itself: they go with
-- their stamp or their set. Ids are handed out again after the newest row is deleted, so rows
-- left behind would attach to the next stamp or set.
CREATE TABLE tStampQuotation (
    stamp_id                INTEGER NOT NULL REFERENCES tStamp (stamp_id) ON DELETE CASCADE,
    quotation_id            INTEGER NOT NULL REFERENCES tQuotation (quotation_id) ON DELETE CASCADE,
    price_market_new_ori    REAL    NOT NULL DEFAULT 0, -- mint copy
    price_market_cancel_ori REAL    NOT NULL DEFAULT 0, -- used (cancelled) copy
    PRIMARY KEY (stamp_id, quotation_id)
);
CREATE INDEX ixStampQuotationSet ON tStampQuotation (quotation_id);

-- Links of stamps to themes (theme_id is a tTheme code; see 20_classes.sql for why it has no
-- foreign key).
CREATE TABLE tStampTheme (
    stamp_id INTEGER NOT NULL REFERENCES tStamp (stamp_id) ON DELETE CASCADE,
    theme_id INTEGER NOT NULL,
    PRIMARY KEY (stamp_id, theme_id)
);
CREATE INDEX ixStampThemeTheme ON tStampTheme (theme_id);

-- Every stamp list, the stamp pane and the holdings print-outs read stamps here, always with
-- "quotation_id=<current set>", so each stamp appears once. The view holds one row per stamp and
-- set for which the stamp has a price row (an inner join): a stamp is listed and loaded with the
-- prices of the current set, and a stamp without a row in that set is in no list. Every new stamp
-- gets its row in the current set when it is saved and every new set gets a row for every stamp,
-- so only a set made current after stamps were added elsewhere lacks rows; listing such stamps
-- with made-up zero prices would show prices nobody entered.
--
-- Names of class, unit, type and currency are left joins: a reference row deleted while stamps
-- still name it leaves the stamps listed, with an empty name.
-- Expressions are repeated rather than built on a select-list alias, which SQLite does not allow.
-- CROSS JOIN keeps the engine on stamps first: every list narrows or orders by a stamp column (its
-- class, type, code), and reading the set's price rows first and sorting afterwards would show a
-- long list only once all of it has been read.
CREATE VIEW vStamp AS
SELECT s.stamp_id,
       s.stamp_class_code,
       s.stamp_code,
       s.stamp_name,
       s.publish_date,
       s.unit_code,
       s.type_code,
       s.value_money_code,
       s.price_ori,
       s.remark,
       s.memo,
       s.has_scattered,
       s.count_new,
       s.count_cancel,
       s.count_new_init,
       s.count_cancel_init,
       s.pic,
       s.pic_ext,
       s.created_by,
       s.created_date_time,
       s.last_updated_by,
       s.last_updated_date_time,
       s.created_by_function,
       s.last_updated_by_function,
       q.quotation_id,
       c.class_name AS stamp_class_name,
       u.class_name AS unit_name,
       t.class_name AS type_name,
       m.class_name AS value_money_name,
       q.price_market_new_ori AS price_market_new,
       q.price_market_cancel_ori AS price_market_cancel,
       s.count_new + s.count_cancel AS count_sum,
       s.count_new * q.price_market_new_ori AS price_market_new_sum,
       s.count_cancel * q.price_market_cancel_ori AS price_market_cancel_sum,
       s.count_new * q.price_market_new_ori + s.count_cancel * q.price_market_cancel_ori
           AS price_market_sum
FROM tStamp s
CROSS JOIN tStampQuotation q ON q.stamp_id = s.stamp_id
LEFT JOIN tStampClass c ON c.class_code = s.stamp_class_code
LEFT JOIN tUnitClass u ON u.class_code = s.unit_code
LEFT JOIN tTypeClass t ON t.class_code = s.type_code
LEFT JOIN tMoneyClass m ON m.class_code = s.value_money_code;

-- A stamp's prices in every set, with the set's date (the price history tab and its chart).
CREATE VIEW vStampQuotation AS
SELECT sq.stamp_id,
       sq.quotation_id,
       sq.price_market_new_ori,
       sq.price_market_cancel_ori,
       q.quotation_date,
       q.active_status,
       q.remark AS quotation_remark
FROM tStampQuotation sq
JOIN tQuotation q ON q.quotation_id = sq.quotation_id;
