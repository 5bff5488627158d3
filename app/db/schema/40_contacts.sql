-- Contacts: the people and firms orders are placed with.

-- sex and post_address_index are one-digit codes kept as text: sex '0' female, '1' male;
-- post_address_index '0' the home address is the postal address, anything else the business one.
-- A contact class deleted with its subtree takes its contacts along; a contact named by an order
-- blocks that (and its own deletion) through the restrict rule of tOrder.
CREATE TABLE tContact (
    contact_id               INTEGER PRIMARY KEY CHECK (contact_id > 0 AND contact_id <> 100000),
    contact_class_code       INTEGER NOT NULL
                                 REFERENCES tContactClass (class_code) ON DELETE CASCADE,
    contact_name             TEXT             DEFAULT '' COLLATE NOCASE,
    nick_name                TEXT             DEFAULT '' COLLATE NOCASE,
    birthday                 TEXT             DEFAULT '', -- 'yyyy', 'yyyy-mm', 'yyyy-mm-dd' or ''
    sex                      TEXT             DEFAULT '1',
    tel                      TEXT             DEFAULT '',
    mobile                   TEXT             DEFAULT '',
    email                    TEXT             DEFAULT '',
    home_website             TEXT             DEFAULT '',
    messenger                TEXT             DEFAULT '',
    company_name             TEXT             DEFAULT '' COLLATE NOCASE,
    company_address          TEXT             DEFAULT '',
    company_zip              TEXT             DEFAULT '',
    company_fax              TEXT             DEFAULT '',
    company_tel              TEXT             DEFAULT '',
    company_website          TEXT             DEFAULT '',
    department               TEXT             DEFAULT '',
    office                   TEXT             DEFAULT '',
    duty                     TEXT             DEFAULT '',
    work                     TEXT             DEFAULT '',
    hobby                    TEXT             DEFAULT '',
    consort                  TEXT             DEFAULT '',
    home_address             TEXT             DEFAULT '',
    home_zip                 TEXT             DEFAULT '',
    home_fax                 TEXT             DEFAULT '',
    home_tel                 TEXT             DEFAULT '',
    post_address_index       TEXT             DEFAULT '1',
    remark                   TEXT             DEFAULT '' COLLATE NOCASE,
    pic                      BLOB,
    pic_ext                  TEXT             DEFAULT '',
    created_by               TEXT,
    created_date_time        TEXT,
    last_updated_by          TEXT,
    last_updated_date_time   TEXT,
    created_by_function      TEXT,
    last_updated_by_function TEXT
);
CREATE INDEX ixContactClass ON tContact (contact_class_code);
CREATE INDEX ixContactName ON tContact (contact_name);

-- One row per contact with the name of its class (left join: a contact whose class row is
-- missing still lists).
CREATE VIEW vContact AS
SELECT p.contact_id,
       p.contact_class_code,
       p.contact_name,
       p.nick_name,
       p.birthday,
       p.sex,
       p.tel,
       p.mobile,
       p.email,
       p.home_website,
       p.messenger,
       p.company_name,
       p.company_address,
       p.company_zip,
       p.company_fax,
       p.company_tel,
       p.company_website,
       p.department,
       p.office,
       p.duty,
       p.work,
       p.hobby,
       p.consort,
       p.home_address,
       p.home_zip,
       p.home_fax,
       p.home_tel,
       p.post_address_index,
       p.remark,
       p.pic,
       p.pic_ext,
       p.created_by,
       p.created_date_time,
       p.last_updated_by,
       p.last_updated_date_time,
       p.created_by_function,
       p.last_updated_by_function,
       c.class_name AS contact_class_name
FROM tContact p
LEFT JOIN tContactClass c ON c.class_code = p.contact_class_code;
