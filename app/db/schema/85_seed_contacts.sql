-- Shipped contacts. Contact 2 is the contact that the 3.5 import names on every order it
-- rebuilds from the old holding history (older files kept trades without a counterpart).
INSERT INTO tContact (contact_id, contact_class_code, contact_name, sex, post_address_index,
                      remark) VALUES
    (1, 5, '集邮门市部', '1', '1', ''),
    (2, 6, '散客',       '1', '1', '未指定交易对象的买卖记在此联系人名下');
