-- Purchase and sale orders and their lines.

-- The order header. A new order window reserves its number at once with a placeholder row
-- (status '0101') that holds only class, number, date and status; the other columns stay Null
-- until the first save ('0110'). '0102' marks a cancelled order. The column order is part of
-- the format.
-- A contact named by an order cannot be deleted, neither alone nor with its class.
CREATE TABLE tOrder (
    order_class_code         INTEGER NOT NULL,             -- 1010 cash purchase, 2010 cash sale
    contact_id               INTEGER REFERENCES tContact (contact_id) ON DELETE RESTRICT,
    order_no                 TEXT    NOT NULL PRIMARY KEY COLLATE NOCASE,
    order_date               TEXT,
    price_total              REAL,
    price_act                REAL,
    status                   TEXT    NOT NULL DEFAULT '0101',
    remark                   TEXT             COLLATE NOCASE,
    created_by               TEXT,
    created_by_function      TEXT,
    created_date_time        TEXT,
    last_updated_by          TEXT,
    last_updated_by_function TEXT,
    last_updated_date_time   TEXT
);
CREATE INDEX ixOrderContact ON tOrder (contact_id);
CREATE INDEX ixOrderDate ON tOrder (order_class_code, order_date);

-- Order lines; the save reads them by position, so the column order is part of the format.
-- Deleting an order deletes its lines: the program deletes only header rows, and a later order
-- given the same number would otherwise show the old lines. A stamp named by a line cannot be
-- deleted. AUTOINCREMENT keeps ids rising, so listing by id keeps the order of entry even after
-- lines were deleted; imports may still give ids of their own.
-- order_no compares as the key it refers to does (NOCASE): the engine looks lines up in the
-- key's collation when an order goes, and only an index in that collation serves the lookup.
CREATE TABLE tOrderWare (
    id           INTEGER PRIMARY KEY AUTOINCREMENT,
    order_no     TEXT    NOT NULL COLLATE NOCASE
                     REFERENCES tOrder (order_no) ON DELETE CASCADE ON UPDATE CASCADE,
    stamp_id     INTEGER NOT NULL REFERENCES tStamp (stamp_id) ON DELETE RESTRICT,
    stamp_code   TEXT,                                  -- copies taken when the line was entered
    stamp_name   TEXT,
    unit_name    TEXT,
    count_new    INTEGER NOT NULL DEFAULT 0 CHECK (count_new BETWEEN -32768 AND 32767),
    price_new    REAL    NOT NULL DEFAULT 0,
    count_cancel INTEGER NOT NULL DEFAULT 0 CHECK (count_cancel BETWEEN -32768 AND 32767),
    price_cancel REAL    NOT NULL DEFAULT 0,
    price_total  REAL    NOT NULL DEFAULT 0,            -- price_new*count_new + price_cancel*count_cancel
    remark       TEXT
);
CREATE INDEX ixOrderWareOrder ON tOrderWare (order_no);
CREATE INDEX ixOrderWareStamp ON tOrderWare (stamp_id);

-- Orders with the names the lists and print-outs show. Placeholders are listed too (left join on
-- the contact), so an order window that was never closed properly leaves a row the user can see
-- and delete; their Null amounts read as 0 so that loading such a row cannot fail.
CREATE VIEW vOrder AS
SELECT o.order_class_code,
       o.contact_id,
       o.order_no,
       o.order_date,
       COALESCE(o.price_total, 0) AS price_total,
       COALESCE(o.price_act, 0) AS price_act,
       o.status,
       o.remark,
       o.created_by,
       o.created_by_function,
       o.created_date_time,
       o.last_updated_by,
       o.last_updated_by_function,
       o.last_updated_date_time,
       c.contact_name,
       oc.class_name AS order_class_name,
       CASE o.status
           WHEN '0101' THEN '未保存'
           WHEN '0110' THEN '已保存'
           WHEN '0102' THEN '已作废'
           ELSE o.status
       END AS status_name,
       c.contact_class_code
FROM tOrder o
LEFT JOIN tContact c ON c.contact_id = o.contact_id
LEFT JOIN tOrderClass oc ON oc.class_code = o.order_class_code;

-- Order lines with what the trade lists and the usage checks need of their order and stamp:
-- order class and status (cancelled orders' lines are left out of a stamp's trades), the stamp's
-- class (a stamp class with traded stamps cannot be deleted), and the order's date, class name
-- and contact for the trades grid.
CREATE VIEW vOrderWare AS
SELECT w.id,
       w.order_no,
       w.stamp_id,
       w.stamp_code,
       w.stamp_name,
       w.unit_name,
       w.count_new,
       w.price_new,
       w.count_cancel,
       w.price_cancel,
       w.price_total,
       w.remark,
       o.order_class_code,
       o.status,
       s.stamp_class_code,
       o.order_date,
       oc.class_name AS order_class_name,
       o.contact_id,
       c.contact_name
FROM tOrderWare w
JOIN tOrder o ON o.order_no = w.order_no
LEFT JOIN tStamp s ON s.stamp_id = w.stamp_id
LEFT JOIN tOrderClass oc ON oc.class_code = o.order_class_code
LEFT JOIN tContact c ON c.contact_id = o.contact_id;
