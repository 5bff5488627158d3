-- Grid columns of every list. Values per row:
--   group_id, col_idx, col_data_field, col_caption, col_alignment, col_header_alignment,
--   col_fetch_style, col_number_format, col_visible, col_width (twips), col_data_type,
--   col_order_by, col_locked
-- In groups whose fields form a list query's select list (0, 1, 2, 10, 11, 12, 13) every field
-- is a column of that list's view, hidden rows included, and every field the code reads by name
-- is present. Groups 3 and 4 lay out grids over in-memory arrays (grid column i shows array
-- column i), so their fields only name the columns. Sort columns the shipped settings file starts
-- with (stamp_code, contact_name, order_no) are marked col_order_by 1 in their groups.

-- Group 0: the stamp list (vStamp). Also the select list of the holdings print-outs, which read
-- code, name, class, date, type, unit, face value, prices, opening counts, count_sum and
-- price_market_sum. Cells of the face value, the two prices and the two counts are styled red
-- when implausible (col_fetch_style).
INSERT INTO tColumnSettings VALUES
    (0,  0, 'stamp_id',            '编号',     1, 2, 0, '',         0,  800, '',      1, 1),
    (0,  1, 'stamp_code',          '志号',     0, 2, 0, '',         1, 1000, '',      1, 1),
    (0,  2, 'stamp_name',          '名称',     0, 2, 0, '',         1, 2600, '',      1, 1),
    (0,  3, 'publish_date',        '发行日期', 2, 2, 0, '',         1, 1500, '',      1, 1),
    (0,  4, 'price_ori',           '面值',     1, 2, 1, '',         1,  800, 'price', 1, 1),
    (0,  5, 'value_money_name',    '币种',     2, 2, 0, '',         1,  700, '',      0, 1),
    (0,  6, 'unit_name',           '单位',     2, 2, 0, '',         1,  600, '',      0, 1),
    (0,  7, 'type_name',           '品种',     0, 2, 0, '',         1, 1000, '',      1, 1),
    (0,  8, 'stamp_class_name',    '分类',     0, 2, 0, '',         1, 1200, '',      1, 1),
    (0,  9, 'price_market_new',    '新票行情', 1, 2, 1, 'Standard', 1, 1400, 'price', 1, 1),
    (0, 10, 'price_market_cancel', '盖销行情', 1, 2, 1, 'Standard', 1, 1400, 'price', 1, 1),
    (0, 11, 'count_new_init',      '新票期初', 1, 2, 0, '',         0,  900, 'count', 0, 1),
    (0, 12, 'count_cancel_init',   '盖销期初', 1, 2, 0, '',         0,  900, 'count', 0, 1),
    (0, 13, 'count_new',           '新票数量', 1, 2, 1, '',         1,  900, 'count', 1, 1),
    (0, 14, 'count_cancel',        '盖销数量', 1, 2, 1, '',         1,  900, 'count', 1, 1),
    (0, 15, 'count_sum',           '收藏总数', 1, 2, 0, '',         1,  900, 'count', 1, 1),
    (0, 16, 'price_market_sum',    '收藏市值', 1, 2, 0, 'Standard', 1, 1400, 'price', 1, 1),
    (0, 17, 'has_scattered',       '散票',     2, 2, 0, 'CheckBox', 1,  600, '',      0, 1),
    (0, 18, 'remark',              '介绍',     0, 2, 0, '',         0, 2000, '',      0, 1);

-- Group 1: a stamp's trades (vOrderWare); the row colouring reads order_class_code and the
-- order button order_no.
INSERT INTO tColumnSettings VALUES
    (1,  0, 'order_class_code', '类型编码', 1, 2, 0, '',         0,  800, '', 0, 1),
    (1,  1, 'order_no',         '凭证号',   0, 2, 0, '',         1, 2600, '', 0, 1),
    (1,  2, 'order_date',       '日期',     2, 2, 0, '',         1, 1500, '', 0, 1),
    (1,  3, 'order_class_name', '类型',     0, 2, 0, '',         1, 1000, '', 0, 1),
    (1,  4, 'contact_name',     '联系人',   0, 2, 0, '',         1, 1200, '', 0, 1),
    (1,  5, 'count_new',        '新票数量', 1, 2, 0, '',         1,  900, '', 0, 1),
    (1,  6, 'price_new',        '新票单价', 1, 2, 0, 'Standard', 1, 1400, '', 0, 1),
    (1,  7, 'count_cancel',     '盖销数量', 1, 2, 0, '',         1,  900, '', 0, 1),
    (1,  8, 'price_cancel',     '盖销单价', 1, 2, 0, 'Standard', 1, 1400, '', 0, 1),
    (1,  9, 'price_total',      '金额小计', 1, 2, 0, 'Standard', 1, 1400, '', 0, 1),
    (1, 10, 'remark',           '备注',     0, 2, 0, '',         1, 1500, '', 0, 1);

-- Group 2: a stamp's prices in every set (vStampQuotation); the chart reads the date and both
-- prices.
INSERT INTO tColumnSettings VALUES
    (2, 0, 'quotation_id',            '行情编号', 1, 2, 0, '',         0,  800, '', 0, 1),
    (2, 1, 'quotation_date',          '行情日期', 2, 2, 0, '',         1, 1500, '', 0, 1),
    (2, 2, 'price_market_new_ori',    '新票行情', 1, 2, 0, 'Standard', 1, 1400, '', 0, 1),
    (2, 3, 'price_market_cancel_ori', '盖销行情', 1, 2, 0, 'Standard', 1, 1400, '', 0, 1),
    (2, 4, 'quotation_remark',        '说明',     0, 2, 0, '',         1, 1800, '', 0, 1);

-- Group 3: the stamp list's statistics line (an array of seven columns: label, mint count,
-- mint value, used count, used value, total count, total value).
INSERT INTO tColumnSettings VALUES
    (3, 0, 'stat_name',                '统计',     2, 2, 0, '',         1,  800, '', 0, 1),
    (3, 1, 'count_new_stat',           '新票数量', 1, 2, 0, '',         1, 1000, '', 0, 1),
    (3, 2, 'price_market_new_stat',    '新票市值', 1, 2, 0, 'Standard', 1, 1400, '', 0, 1),
    (3, 3, 'count_cancel_stat',        '盖销数量', 1, 2, 0, '',         1, 1000, '', 0, 1),
    (3, 4, 'price_market_cancel_stat', '盖销市值', 1, 2, 0, 'Standard', 1, 1400, '', 0, 1),
    (3, 5, 'count_stat',               '总数量',   1, 2, 0, '',         1, 1000, '', 0, 1),
    (3, 6, 'price_market_stat',        '总市值',   1, 2, 0, 'Standard', 1, 1400, '', 0, 1);

-- Group 4: the stamp pane's statistics (an array of four columns: row label, mint, used, total).
INSERT INTO tColumnSettings VALUES
    (4, 0, 'stat_item',   '项目',   0, 2, 0, '', 1, 1000, '', 0, 1),
    (4, 1, 'stat_new',    '新票',   1, 2, 0, '', 1, 1400, '', 0, 1),
    (4, 2, 'stat_cancel', '盖销票', 1, 2, 0, '', 1, 1400, '', 0, 1),
    (4, 3, 'stat_sum',    '合计',   1, 2, 0, '', 1, 1400, '', 0, 1);

-- Group 5: the quotation sets (tQuotation).
INSERT INTO tColumnSettings VALUES
    (5, 0, 'quotation_id',   '编号',     1, 2, 0, '',         1,  800, '', 0, 1),
    (5, 1, 'quotation_date', '行情日期', 2, 2, 0, '',         1, 1500, '', 0, 1),
    (5, 2, 'active_status',  '当前行情', 2, 2, 0, 'CheckBox', 1, 1000, '', 0, 1),
    (5, 3, 'remark',         '说明',     0, 2, 0, '',         1, 3000, '', 0, 1);

-- Group 6: a reference list (units, types, themes, currencies) and its row mover.
INSERT INTO tColumnSettings VALUES
    (6, 0, 'class_code', '编码', 1, 2, 0, '', 1,  800, '', 0, 1),
    (6, 1, 'class_name', '名称', 0, 2, 0, '', 1, 2600, '', 0, 1),
    (6, 2, 'important',  '顺序', 1, 2, 0, '', 0,  600, '', 0, 1);

-- Group 7: the users (tUser). The password column holds a hash and is not shown.
INSERT INTO tColumnSettings VALUES
    (7, 0, 'user_id',    '用户名',       0, 2, 0, '',         1, 1800, '', 0, 1),
    (7, 1, 'is_show',    '登录时显示',   2, 2, 0, 'CheckBox', 1, 1100, '', 0, 1),
    (7, 2, 'login_time', '最后登录时间', 2, 2, 0, '',         1, 2000, '', 0, 1),
    (7, 3, 'owner',      '所有者',       2, 2, 0, '',         0,  700, '', 0, 1);

-- Group 8: the batch price grid. Its query has a fixed select list over tStampQuotation Q and
-- tStamp S; the fields are those names without the prefixes. Only the two market prices take
-- input; face value and prices are styled red at 0.
INSERT INTO tColumnSettings VALUES
    (8,  0, 'quotation_id',            '行情编号', 1, 2, 0, '',         0,  800, '',      0, 1),
    (8,  1, 'stamp_id',                '编号',     1, 2, 0, '',         0,  800, '',      0, 1),
    (8,  2, 'stamp_class_code',        '分类编码', 1, 2, 0, '',         0,  800, '',      0, 1),
    (8,  3, 'stamp_code',              '志号',     0, 2, 0, '',         1, 1000, '',      1, 1),
    (8,  4, 'stamp_name',              '名称',     0, 2, 0, '',         1, 2600, '',      1, 1),
    (8,  5, 'publish_date',            '发行日期', 2, 2, 0, '',         1, 1500, '',      1, 1),
    (8,  6, 'price_ori',               '面值',     1, 2, 1, '',         1,  800, 'price', 1, 1),
    (8,  7, 'type_code',               '品种编码', 1, 2, 0, '',         0,  800, '',      0, 1),
    (8,  8, 'count_new',               '新票数量', 1, 2, 0, '',         1,  900, 'count', 1, 1),
    (8,  9, 'count_cancel',            '盖销数量', 1, 2, 0, '',         1,  900, 'count', 1, 1),
    (8, 10, 'price_market_new_ori',    '新票行情', 1, 2, 1, 'Standard', 1, 1400, 'price', 1, 0),
    (8, 11, 'price_market_cancel_ori', '盖销行情', 1, 2, 1, 'Standard', 1, 1400, 'price', 1, 0);

-- Group 10: the contact list (vContact). Also the select list of the contact print-out, which
-- reads id, class, name, phones, e-mail and the business zip, address and phone.
INSERT INTO tColumnSettings VALUES
    (10,  0, 'contact_id',         '编号',     1, 2, 0, '', 1, 1000, '', 1, 1),
    (10,  1, 'contact_class_code', '分类编码', 1, 2, 0, '', 0,  800, '', 0, 1),
    (10,  2, 'contact_class_name', '分类',     0, 2, 0, '', 1, 1200, '', 1, 1),
    (10,  3, 'contact_name',       '名称',     0, 2, 0, '', 1, 1500, '', 1, 1),
    (10,  4, 'nick_name',          '昵称',     0, 2, 0, '', 1, 1000, '', 1, 1),
    (10,  5, 'sex',                '性别',     2, 2, 0, '', 1,  600, '', 0, 1),
    (10,  6, 'birthday',           '生日',     2, 2, 0, '', 1, 1500, '', 1, 1),
    (10,  7, 'tel',                '常用电话', 0, 2, 0, '', 1, 1400, '', 0, 1),
    (10,  8, 'mobile',             '移动电话', 0, 2, 0, '', 1, 1400, '', 0, 1),
    (10,  9, 'email',              '电邮',     0, 2, 0, '', 1, 2000, '', 0, 1),
    (10, 10, 'company_name',       '单位名称', 0, 2, 0, '', 1, 2000, '', 1, 1),
    (10, 11, 'company_tel',        '商务电话', 0, 2, 0, '', 1, 1400, '', 0, 1),
    (10, 12, 'company_zip',        '商务邮编', 0, 2, 0, '', 0,  900, '', 0, 1),
    (10, 13, 'company_address',    '商务地址', 0, 2, 0, '', 0, 3000, '', 0, 1),
    (10, 14, 'home_address',       '家庭地址', 0, 2, 0, '', 0, 3000, '', 0, 1),
    (10, 15, 'remark',             '备注',     0, 2, 0, '', 0, 2000, '', 0, 1);

-- Group 11: the order list (vOrder). Also the select list of the order print-out, which reads
-- class name, number, date, contact, both amounts, status name and remark.
INSERT INTO tColumnSettings VALUES
    (11,  0, 'order_no',         '单号',     0, 2, 0, '',         1, 2600, '', 1, 1),
    (11,  1, 'order_class_code', '类型编码', 1, 2, 0, '',         0,  800, '', 0, 1),
    (11,  2, 'order_class_name', '类型',     0, 2, 0, '',         1, 1000, '', 0, 1),
    (11,  3, 'order_date',       '日期',     2, 2, 0, '',         1, 1500, '', 1, 1),
    (11,  4, 'contact_id',       '联系人编号', 1, 2, 0, '',       0,  900, '', 0, 1),
    (11,  5, 'contact_name',     '联系人',   0, 2, 0, '',         1, 1400, '', 1, 1),
    (11,  6, 'price_total',      '金额',     1, 2, 0, 'Standard', 1, 1400, '', 1, 1),
    (11,  7, 'price_act',        '实际金额', 1, 2, 0, 'Standard', 1, 1400, '', 1, 1),
    (11,  8, 'status',           '状态编码', 2, 2, 0, '',         0,  700, '', 0, 1),
    (11,  9, 'status_name',      '状态',     2, 2, 0, '',         1,  800, '', 0, 1),
    (11, 10, 'remark',           '备注',     0, 2, 0, '',         1, 2000, '', 0, 1);

-- Group 12: the lines of the order shown in the order window's view pane (vOrderWare).
INSERT INTO tColumnSettings VALUES
    (12,  0, 'id',           '序号',     1, 2, 0, '',         0,  600, '', 0, 1),
    (12,  1, 'order_no',     '凭证号',   0, 2, 0, '',         0, 2600, '', 0, 1),
    (12,  2, 'stamp_id',     '邮品编码', 1, 2, 0, '',         1,  900, '', 0, 1),
    (12,  3, 'stamp_code',   '志号',     0, 2, 0, '',         1, 1000, '', 0, 1),
    (12,  4, 'stamp_name',   '邮品',     0, 2, 0, '',         1, 2400, '', 0, 1),
    (12,  5, 'unit_name',    '单位',     2, 2, 0, '',         1,  600, '', 0, 1),
    (12,  6, 'price_new',    '新票单价', 1, 2, 0, 'Standard', 1, 1400, '', 0, 1),
    (12,  7, 'count_new',    '新票数量', 1, 2, 0, '',         1,  900, '', 0, 1),
    (12,  8, 'price_cancel', '盖销单价', 1, 2, 0, 'Standard', 1, 1400, '', 0, 1),
    (12,  9, 'count_cancel', '盖销数量', 1, 2, 0, '',         1,  900, '', 0, 1),
    (12, 10, 'price_total',  '金额小计', 1, 2, 0, 'Standard', 1, 1400, '', 0, 1),
    (12, 11, 'remark',       '备注',     0, 2, 0, '',         1, 1500, '', 0, 1);

-- Group 13: a contact's orders (vOrder); the row colouring reads order_class_code and the order
-- button order_no.
INSERT INTO tColumnSettings VALUES
    (13, 0, 'order_class_code', '类型编码', 1, 2, 0, '',         0,  800, '', 0, 1),
    (13, 1, 'order_no',         '单号',     0, 2, 0, '',         1, 2600, '', 0, 1),
    (13, 2, 'order_class_name', '类型',     0, 2, 0, '',         1, 1000, '', 0, 1),
    (13, 3, 'order_date',       '日期',     2, 2, 0, '',         1, 1500, '', 0, 1),
    (13, 4, 'price_total',      '金额',     1, 2, 0, 'Standard', 1, 1400, '', 0, 1),
    (13, 5, 'price_act',        '实际金额', 1, 2, 0, 'Standard', 1, 1400, '', 0, 1),
    (13, 6, 'status_name',      '状态',     2, 2, 0, '',         1,  800, '', 0, 1),
    (13, 7, 'remark',           '备注',     0, 2, 0, '',         1, 2000, '', 0, 1);

-- Group 14: the opening-stock grid. Its query has a fixed select list over tStamp. Only the two
-- opening counts take input; an edit carries its difference into the holding next to it, so
-- both holdings are here too. Face value and opening counts are styled red at 0.
INSERT INTO tColumnSettings VALUES
    (14,  0, 'stamp_id',          '编号',     1, 2, 0, '', 0,  800, '',      1, 1),
    (14,  1, 'stamp_class_code',  '分类编码', 1, 2, 0, '', 0,  800, '',      0, 1),
    (14,  2, 'stamp_code',        '志号',     0, 2, 0, '', 1, 1000, '',      1, 1),
    (14,  3, 'stamp_name',        '名称',     0, 2, 0, '', 1, 2600, '',      1, 1),
    (14,  4, 'publish_date',      '发行日期', 2, 2, 0, '', 1, 1500, '',      1, 1),
    (14,  5, 'price_ori',         '面值',     1, 2, 1, '', 1,  800, 'price', 1, 1),
    (14,  6, 'type_code',         '品种编码', 1, 2, 0, '', 0,  800, '',      0, 1),
    (14,  7, 'count_new_init',    '新票期初', 1, 2, 1, '', 1, 1000, 'count', 1, 0),
    (14,  8, 'count_cancel_init', '盖销期初', 1, 2, 1, '', 1, 1000, 'count', 1, 0),
    (14,  9, 'count_new',         '新票数量', 1, 2, 0, '', 1, 1000, 'count', 1, 1),
    (14, 10, 'count_cancel',      '盖销数量', 1, 2, 0, '', 1, 1000, 'count', 1, 1);
