-- Users who may log in. The column order is part of the format (the user window reads rows by
-- position). Passwords are never stored as typed: user_pwd holds a salted hash in the text
-- form of crypto_pwhash_str, which is why it is unbounded TEXT. user_id matches without regard
-- to case, as the login always has.
-- owner 'S': a system user (shipped, or made while the built-in administrator was logged in),
-- kept by the data reset; 'U': made by another user.
CREATE TABLE tUser (
    user_id    TEXT    NOT NULL PRIMARY KEY COLLATE NOCASE,
    user_pwd   TEXT    NOT NULL DEFAULT '',
    is_show    INTEGER NOT NULL DEFAULT 0 CHECK (is_show IN (0, 1)), -- 1: offered at login
    login_time TEXT             DEFAULT '', -- empty until the first login
    owner      TEXT
);

-- The default user and the built-in administrator. Their passwords are set as hashes by the
-- program that builds the data file, right after these statements.
INSERT INTO tUser (user_id, user_pwd, is_show, login_time, owner) VALUES
    ('Quorvel', '', 1, '', 'S'),
    ('QORBEX', '', 0, '', 'S');
